#include "engine/ui/ScrollRect.h"

#include "engine/GameObject.h"
#include "engine/Maths.h"
#include "engine/RectTransform.h"

#include <glm/common.hpp>

#include <limits>

namespace rb::engine {

namespace {

// An offset in the viewport's units as screen pixels.
glm::vec2 ViewToScreen(const RectTransform& view, const glm::vec2& offset) {
    return glm::vec2(view.TransformPoint({offset.x, offset.y, 0.0f}) - view.TransformPoint(glm::vec3(0.0f)));
}

// A screen-pixel offset in the units of the content's parent, where its anchored position lives.
glm::vec2 ScreenToLocal(const RectTransform& content, const glm::vec2& offset) {
    const Transform* parent = content.Parent();
    if (parent == nullptr) {
        return offset;
    }
    const glm::vec3 origin = parent->Position();
    return glm::vec2(parent->InverseTransformPoint(origin + glm::vec3(offset, 0.0f)) -
                     parent->InverseTransformPoint(origin));
}

} // namespace

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* view = m_Viewport.Get()) {
        return view;
    }
    return GetGameObject()->GetRectTransform();
}

bool ScrollRect::Bounds(Rect& content, Rect& view) const {
    const RectTransform* target = m_Content.Get();
    const RectTransform* viewport = Viewport();
    if (target == nullptr || viewport == nullptr) {
        return false;
    }
    view = viewport->GetRect();
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (const glm::vec3& corner : target->WorldCorners()) {
        const glm::vec2 local(viewport->InverseTransformPoint(corner));
        low = glm::min(low, local);
        high = glm::max(high, local);
    }
    content = {low.x, low.y, high.x - low.x, high.y - low.y};
    return true;
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    Rect content;
    Rect view;
    if (!Bounds(content, view)) {
        return glm::vec2(0.0f);
    }
    glm::vec2 position(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float travel = content.Size()[axis] - view.Size()[axis];
        // Content that fits shows its top (or left) edge.
        position[axis] = travel > 0.0f ? (view.Min()[axis] - content.Min()[axis]) / travel : (axis == 1 ? 1.0f : 0.0f);
    }
    return position;
}

void ScrollRect::SetNormalizedPosition(const glm::vec2& position) {
    Rect content;
    Rect view;
    if (!Bounds(content, view)) {
        return;
    }
    glm::vec2 shift(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float travel = content.Size()[axis] - view.Size()[axis];
        if (travel > 0.0f) {
            const float wanted = view.Min()[axis] - Maths::Clamp01(position[axis]) * travel;
            shift[axis] = wanted - content.Min()[axis];
        }
    }
    ScrollBy(ViewToScreen(*Viewport(), shift));
}

void ScrollRect::ScrollBy(const glm::vec2& screenDelta) {
    RectTransform* target = m_Content.Get();
    if (target == nullptr) {
        return;
    }
    const glm::vec2 before = NormalizedPosition();
    glm::vec2 delta(bHorizontal ? screenDelta.x : 0.0f, bVertical ? screenDelta.y : 0.0f);
    target->SetAnchoredPosition(target->AnchoredPosition() + ScreenToLocal(*target, delta));
    if (m_MovementType == MovementType::Clamped) {
        Clamp();
    }
    const glm::vec2 after = NormalizedPosition();
    if (after != before) {
        m_OnValueChanged.Invoke(after);
    }
}

void ScrollRect::Clamp() {
    Rect content;
    Rect view;
    RectTransform* target = m_Content.Get();
    if (!Bounds(content, view)) {
        return;
    }
    glm::vec2 shift(0.0f);
    // x: the left edge may not enter the view, nor the right edge; y likewise with the top edge first.
    if (content.Width <= view.Width || content.X > view.X) {
        shift.x = view.X - content.X;
    } else if (content.Max().x < view.Max().x) {
        shift.x = view.Max().x - content.Max().x;
    }
    if (content.Height <= view.Height || content.Max().y < view.Max().y) {
        shift.y = view.Max().y - content.Max().y;
    } else if (content.Y > view.Y) {
        shift.y = view.Y - content.Y;
    }
    if (shift == glm::vec2(0.0f)) {
        return;
    }
    target->SetAnchoredPosition(target->AnchoredPosition() + ScreenToLocal(*target, ViewToScreen(*Viewport(), shift)));
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {}

void ScrollRect::OnDrag(const PointerEventData& data) {
    ScrollBy(data.Delta);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {}

void ScrollRect::OnScroll(const PointerEventData& data) {
    // Wheel away from the user shows what is above: the content moves down.
    ScrollBy({-data.Delta.x * ScrollSensitivity, -data.Delta.y * ScrollSensitivity});
}

} // namespace rb::engine
