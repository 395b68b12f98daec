#pragma once

#include "engine/RectTransform.h"
#include "engine/ui/Text.h"

#include <vector>

namespace rb::engine {

struct Padding {
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
};

// Places the active child rect transforms of its object inside the object's rectangle less the padding.
// Layouts run every frame after LateUpdate (parents before children) and before each pointer hit test;
// Rebuild places the children at once.
class LayoutGroup : public Behaviour {
public:
    Padding GetPadding() const { return m_Padding; }
    void SetPadding(const Padding& padding) { m_Padding = padding; }
    // Where the block of children sits when it does not fill the area.
    TextAlignment ChildAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAlignment alignment) { m_ChildAlignment = alignment; }

    void Rebuild();

    // The children that take part, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;

    Padding m_Padding;
    TextAlignment m_ChildAlignment = TextAlignment::UpperLeft;

protected:
    virtual void Place(RectTransform& self, const std::vector<RectTransform*>& children) = 0;
    // Puts a child's rectangle at `rect` (in the parent's space), whatever its anchors and pivot.
    static void PlaceChild(RectTransform& child, const Rect& rect);
    // The area inside the padding, in the group's space.
    Rect ContentArea(const RectTransform& self) const;
    // The corner of `area` where a block of `size` starts, by the child alignment.
    glm::vec2 BlockOrigin(const Rect& area, const glm::vec2& size) const;
};

} // namespace rb::engine
