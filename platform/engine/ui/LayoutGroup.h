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
// The layout pass (every frame after LateUpdate, parents before children, and before each hit test and
// draw) places the children again only when something the layout depends on changed: the group's rectangle
// or settings, which children are active, their order, sizes, anchors or pivots. A child moved by code (a
// scrolling list, a tween) so stays where it was put until then. Rebuild places the children at once.
class LayoutGroup : public Behaviour {
public:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    LayoutGroup& operator=(const LayoutGroup&) = default;
    ~LayoutGroup() override;
    void OnEnable() override;
    void OnDisable() override;

    Padding GetPadding() const { return m_Padding; }
    void SetPadding(const Padding& padding) { m_Padding = padding; }
    // Where the block of children sits when it does not fill the area.
    TextAlignment ChildAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAlignment alignment) { m_ChildAlignment = alignment; }

    void Rebuild();
    // Rebuild, unless nothing the layout depends on changed since the last one; answers whether it ran.
    bool RebuildIfChanged();
    // The size the children need with the padding, for a ContentSizeFitter and for a group that controls
    // the size of a child carrying this one.
    glm::vec2 PreferredSize() const;
    // What a child asks of the group placing it: the preferred size of the enabled layout group on it, or
    // else its current size.
    static glm::vec2 PreferredSizeOf(const RectTransform& rect);

    // The children that take part, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;

    Padding m_Padding;
    TextAlignment m_ChildAlignment = TextAlignment::UpperLeft;

protected:
    virtual void Place(RectTransform& self, const std::vector<RectTransform*>& children) = 0;
    // Appends the subclass's settings to the change check.
    virtual void AppendSettings(std::vector<float>& out) const = 0;
    // The block the children fill, without padding.
    virtual glm::vec2 BlockSize(const RectTransform& self, const std::vector<RectTransform*>& children) const = 0;
    // Puts a child's rectangle at `rect` (in the parent's space), whatever its anchors and pivot.
    static void PlaceChild(RectTransform& child, const Rect& rect);
    // The area inside the padding, in the group's space.
    Rect ContentArea(const RectTransform& self) const;
    // The corner of `area` where a block of `size` starts, by the child alignment.
    glm::vec2 BlockOrigin(const Rect& area, const glm::vec2& size) const;

private:
    struct Inputs {
        std::vector<float> Numbers;
        std::vector<const void*> Children;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs() const;
    Inputs m_LastInputs;
};

} // namespace rb::engine
