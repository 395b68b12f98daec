#pragma once

#include <string>

namespace rb::engine {

// A label a number counter writes into (a UI text). Tracked like IColorTarget when it is an engine object.
class ITextTarget {
public:
    virtual ~ITextTarget() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

} // namespace rb::engine
