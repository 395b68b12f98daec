#pragma once

#include "engine/Transform.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <functional>

namespace rb::engine {

// An axis-aligned rectangle: its lower-left corner and its size (y up).
struct Rect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Size() const { return {Width, Height}; }
    glm::vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    // Edges count as inside, so adjacent elements share their border.
    bool Contains(const glm::vec2& point) const {
        return point.x >= X && point.x <= X + Width && point.y >= Y && point.y <= Y + Height;
    }
    bool operator==(const Rect&) const = default;
};

// The transform of a UI object: where its rectangle sits inside the parent's rectangle. The anchors are
// fractions of the parent rectangle, the pivot a fraction of this one; the anchored position is the pivot's
// offset from the anchor reference point, and the size delta what the rectangle adds to the anchor span.
//
// The local position (the pivot in the parent's space) is what is stored, so code that moves a UI object
// through Transform (screen-space canvases are in pixels) stays in agreement; the anchored position is
// derived from it. Changing this rectangle keeps the anchored positions of the rect transforms below it.
class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;
    // Becomes a rect transform with the pose of a plain one (an object switching to UI keeps its place).
    explicit RectTransform(const Transform& other) : Transform(other) {}

    glm::vec2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(const glm::vec2& value);
    glm::vec2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(const glm::vec2& value);
    glm::vec2 Pivot() const { return m_Pivot; }
    // Keeps the anchored position, so the rectangle moves around its new pivot.
    void SetPivot(const glm::vec2& value);
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& value);
    glm::vec2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const glm::vec2& value);

    // The rectangle in this object's own space (the pivot is the origin).
    Rect GetRect() const;
    glm::vec2 Size() const { return GetRect().Size(); }
    // Sets the size along one axis, whatever the anchors span.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The rectangle of the parent in the parent's space; a zero rectangle at the origin when the parent is
    // not a UI object (a world-space canvas under a model) or there is none.
    Rect ParentRect() const;

    // Corners in world space: lower-left, upper-left, upper-right, lower-right. On a screen-space canvas
    // world space is screen pixels with the origin at the lower left.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The x/y bounds of the world corners.
    Rect WorldRect() const;
    // Whether a world point (x, y; z ignored) falls inside the rectangle, rotations and scales included.
    bool ContainsWorldPoint(const glm::vec2& point) const;

private:
    // Runs `change` and restores the anchored positions of every rect transform below.
    void KeepChildrenAnchored(const std::function<void()>& change);
    glm::vec2 AnchorReference(const Rect& parent) const;

    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_SizeDelta{100.0f};
};

} // namespace rb::engine
