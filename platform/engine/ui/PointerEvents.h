#pragma once

#include <glm/vec2.hpp>

namespace rb::engine {

class GameObject;

// One pointer notification. Positions are screen pixels, origin at the lower left.
struct PointerEventData {
    glm::vec2 Position{0.0f};
    // Where the button went down.
    glm::vec2 PressPosition{0.0f};
    // Movement since the previous notification of this press.
    glm::vec2 Delta{0.0f};
    int Button = 0;
    // The topmost raycast target under the pointer when the event was raised (null when there is none).
    GameObject* Target = nullptr;
    bool bDragging = false;
};

// Components that take pointer notifications implement any of these. A notification goes to the nearest
// object, from the element under the pointer up through its parents, with a component that implements it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// A press and release on the same handler without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

// The wheel (or a two-finger swipe); Delta is the wheel movement, y up = away from the user.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& data) = 0;
};

} // namespace rb::engine
