/*
 * Keeps a group's children placed by comparing a snapshot of everything the placement depends on
 * with the one stored after the last placement. RebuildIfChanged takes a fresh snapshot and, when
 * it differs, runs Rebuild, which hands the participating children to the subclass's Place and
 * stores a new snapshot. PreferredSize answers the reverse question, how much room the children
 * need, and consults nested groups through PreferredSizeOf. Being enabled puts the group in
 * UISystem's layout pass; being disabled or destroyed takes it out.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/ui/UISystem.h"

namespace rb::engine {

// Also on deletion: objects made while the world is torn down go without OnDisable.
LayoutGroup::~LayoutGroup() {
    UISystem::RemoveFromLayoutPass(this);
}

void LayoutGroup::OnEnable() {
    UISystem::AddToLayoutPass(this);
}

void LayoutGroup::OnDisable() {
    UISystem::RemoveFromLayoutPass(this);
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> children;
    for (Transform* child : GetTransform()->Children()) {
        auto* rect = dynamic_cast<RectTransform*>(child);
        // The child's own active flag counts, not its parents', so an inactive ancestor does not
        // empty the list. An object already marked for destruction gives up its place at once.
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
    // Taken after Place, which may resize children: a snapshot from before would differ at the
    // next check and cause a needless second placement.
    m_LastInputs = CurrentInputs();
}

bool LayoutGroup::RebuildIfChanged() {
    if (CurrentInputs() == m_LastInputs) {
        return false;
    }
    Rebuild();
    return true;
}

LayoutGroup::Inputs LayoutGroup::CurrentInputs() const {
    Inputs inputs;
    const RectTransform* self = GetGameObject()->GetRectTransform();
    if (self == nullptr) {
        return inputs;
    }
    const glm::vec2 size = self->Size();
    inputs.Numbers = {size.x,
                      size.y,
                      m_Padding.Left,
                      m_Padding.Right,
                      m_Padding.Top,
                      m_Padding.Bottom,
                      static_cast<float>(m_ChildAlignment)};
    AppendSettings(inputs.Numbers);
    for (const RectTransform* child : LayoutChildren()) {
        // Pointers are compared in order, so swapping two siblings of equal size still counts as a
        // change.
        inputs.Children.push_back(child);
        const glm::vec2 childSize = child->Size();
        const glm::vec2 low = child->AnchorMin();
        const glm::vec2 high = child->AnchorMax();
        const glm::vec2 pivot = child->Pivot();
        // A nested group's rows can change what it asks for while its own rectangle stays as it was.
        const glm::vec2 preferred = PreferredSizeOf(*child);
        inputs.Numbers.insert(inputs.Numbers.end(), {childSize.x, childSize.y, preferred.x, preferred.y, low.x, low.y,
                                                     high.x, high.y, pivot.x, pivot.y});
    }
    return inputs;
}

glm::vec2 LayoutGroup::PreferredSize() const {
    const RectTransform* self = GetGameObject()->GetRectTransform();
    if (self == nullptr) {
        return glm::vec2(0.0f);
    }
    const std::vector<RectTransform*> children = LayoutChildren();
    // BlockSize is asked only when there is at least one child; an empty group needs just its
    // padding.
    const glm::vec2 block = children.empty() ? glm::vec2(0.0f) : BlockSize(*self, children);
    return block + glm::vec2(m_Padding.Left + m_Padding.Right, m_Padding.Top + m_Padding.Bottom);
}

glm::vec2 LayoutGroup::PreferredSizeOf(const RectTransform& rect) {
    for (const LayoutGroup* group : rect.GetGameObject()->GetComponents<LayoutGroup>()) {
        // The first enabled group on the object decides. Its PreferredSize may come back here for
        // its own children, so nested groups are measured from the inside out.
        if (group->Enabled()) {
            return group->PreferredSize();
        }
    }
    return rect.Size();
}

void LayoutGroup::PlaceChild(RectTransform& child, const Rect& rect) {
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect.Width);
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect.Height);
    // The local position is that of the pivot, so the corner is moved by the pivot's share of the
    // size: a 100 by 40 rectangle at (10, 20) with pivot (0.5, 0.5) gives (60, 40). It is set
    // after both sizes so that resizing cannot shift the result.
    const glm::vec2 pivot = rect.Min() + child.Pivot() * rect.Size();
    child.SetLocalPosition({pivot.x, pivot.y, child.LocalPosition().z});
}

Rect LayoutGroup::ContentArea(const RectTransform& self) const {
    const Rect outer = self.GetRect();
    // Y points up, so the bottom padding moves the origin and the top padding only shortens the
    // height. Padding larger than the rectangle gives a negative size.
    return {outer.X + m_Padding.Left, outer.Y + m_Padding.Bottom, outer.Width - m_Padding.Left - m_Padding.Right,
            outer.Height - m_Padding.Top - m_Padding.Bottom};
}

glm::vec2 LayoutGroup::BlockOrigin(const Rect& area, const glm::vec2& size) const {
    const glm::vec2 fraction = Text::AlignmentFraction(m_ChildAlignment);
    // The spare room is split by the fraction: a 120 wide block in a 200 wide area at 0.5 starts
    // 40 in. A block of 240 starts at -20 and so overhangs both sides equally.
    return area.Min() + (area.Size() - size) * fraction;
}

} // namespace rb::engine
