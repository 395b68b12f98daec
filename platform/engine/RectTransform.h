#pragma once

#include "engine/Transform.h"

#include <glm/vec2.hpp>

namespace rb::engine {

// The transform of a UI object: where its rectangle sits inside the parent's rectangle. The anchors are
// fractions of the parent rectangle, the pivot a fraction of this one; the anchored position is the pivot's
// offset from the anchor reference point, and the size delta what the rectangle adds to the anchor span.
class RectTransform : public Transform {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;
    // Becomes a rect transform with the pose of a plain one (an object switching to UI keeps its place).
    explicit RectTransform(const Transform& other) : Transform(other) {}

    glm::vec2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(const glm::vec2& value) { m_AnchorMin = value; }
    glm::vec2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(const glm::vec2& value) { m_AnchorMax = value; }
    glm::vec2 Pivot() const { return m_Pivot; }
    void SetPivot(const glm::vec2& value) { m_Pivot = value; }
    glm::vec2 AnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(const glm::vec2& value) { m_AnchoredPosition = value; }
    glm::vec2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const glm::vec2& value) { m_SizeDelta = value; }

private:
    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_AnchoredPosition{0.0f};
    glm::vec2 m_SizeDelta{100.0f};
};

} // namespace rb::engine
