#pragma once

#include <string>

namespace rb::engine {

// A label a number counter writes into (a UI text). Tracked like IColorTarget when it is an engine object.
// The signatures are the UI text's own, so it only has to name this base.
class ITextTarget {
public:
    virtual ~ITextTarget() = default;
    virtual const std::string& GetText() const = 0;
    virtual void SetText(std::string text) = 0;
};

} // namespace rb::engine
