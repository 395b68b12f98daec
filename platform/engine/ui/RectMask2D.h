#pragma once

#include "engine/Behaviour.h"
#include "engine/RectTransform.h"

#include <optional>

namespace rb::engine {

class GameObject;

// Clips what is drawn below it, and where the pointer can hit it, to its own rectangle (a scroll view's
// viewport).
class RectMask2D : public Behaviour {
public:
    // The intersection of the world rectangles of the enabled masks on the object and above it; nothing
    // when no mask applies. An empty intersection is a zero-sized rectangle.
    static std::optional<Rect> ClipRect(const GameObject& object);
};

} // namespace rb::engine
