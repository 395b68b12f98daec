#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"

namespace rb::engine {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> children;
    for (Transform* child : GetTransform()->Children()) {
        auto* rect = dynamic_cast<RectTransform*>(child);
        if (rect != nullptr && rect->GetGameObject()->ActiveSelf() && !rect->GetGameObject()->IsDestroying()) {
            children.push_back(rect);
        }
    }
    return children;
}

void LayoutGroup::Rebuild() {
    RectTransform* self = GetGameObject()->GetRectTransform();
    if (self == nullptr) {
        return;
    }
    Place(*self, LayoutChildren());
}

void LayoutGroup::PlaceChild(RectTransform& child, const Rect& rect) {
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect.Width);
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect.Height);
    const glm::vec2 pivot = rect.Min() + child.Pivot() * rect.Size();
    child.SetLocalPosition({pivot.x, pivot.y, child.LocalPosition().z});
}

Rect LayoutGroup::ContentArea(const RectTransform& self) const {
    const Rect outer = self.GetRect();
    return {outer.X + m_Padding.Left, outer.Y + m_Padding.Bottom, outer.Width - m_Padding.Left - m_Padding.Right,
            outer.Height - m_Padding.Top - m_Padding.Bottom};
}

glm::vec2 LayoutGroup::BlockOrigin(const Rect& area, const glm::vec2& size) const {
    const glm::vec2 fraction = Text::AlignmentFraction(m_ChildAlignment);
    return area.Min() + (area.Size() - size) * fraction;
}

} // namespace rb::engine
