#pragma once

#include "engine/Maths.h"

namespace rb::engine {

// Anything with one colour a tween can drive: UI graphics (texts, images), materials. Fades change only the
// alpha. The signatures are the UI graphic's own.
// Implementers that are engine objects (components) are tracked: a tween on a deleted target just ends.
class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
};

} // namespace rb::engine
