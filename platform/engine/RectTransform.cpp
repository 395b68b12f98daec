/*
 * Derives a UI rectangle from its parent's rectangle, the anchors, the pivot and the size delta,
 * and converts between the stored local position and the anchored position. Nothing is cached:
 * GetRect asks ParentRect, which asks the parent's GetRect, up to the first ancestor that is not a
 * RectTransform. Setters that change the rectangle therefore read anchored positions first, apply
 * the change, then write those positions back, for this object and for the rect transforms below
 * it.
 */
#include "engine/RectTransform.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace rb::engine {

namespace {

// Appends parents before their descendants. The recursion also passes through plain transforms, so
// rect transforms beneath them are collected too.
void CollectAnchored(const Transform& at, std::vector<std::pair<RectTransform*, glm::vec2>>& out) {
    for (Transform* child : at.Children()) {
        if (auto* rect = dynamic_cast<RectTransform*>(child)) {
            out.emplace_back(rect, rect->AnchoredPosition());
        }
        CollectAnchored(*child, out);
    }
}

} // namespace

void RectTransform::KeepChildrenAnchored(const std::function<void()>& change) {
    std::vector<std::pair<RectTransform*, glm::vec2>> kept;
    // Must run before the change, because anchored positions are computed from the current
    // rectangles.
    CollectAnchored(*this, kept);
    change();
    // Parents come before their children, so each child is placed in its parent's final rectangle.
    for (auto& [rect, anchored] : kept) {
        rect->SetAnchoredPosition(anchored);
    }
}

void RectTransform::SetAnchorMin(const glm::vec2& value) {
    if (value == m_AnchorMin) {
        return;
    }
    // Read before the anchor changes; afterwards the same local position would give a different
    // anchored position.
    const glm::vec2 anchored = AnchoredPosition();
    KeepChildrenAnchored([&] {
        m_AnchorMin = value;
        SetAnchoredPosition(anchored);
    });
}

void RectTransform::SetAnchorMax(const glm::vec2& value) {
    if (value == m_AnchorMax) {
        return;
    }
    const glm::vec2 anchored = AnchoredPosition();
    KeepChildrenAnchored([&] {
        m_AnchorMax = value;
        SetAnchoredPosition(anchored);
    });
}

void RectTransform::SetPivot(const glm::vec2& value) {
    if (value == m_Pivot) {
        return;
    }
    const glm::vec2 anchored = AnchoredPosition();
    KeepChildrenAnchored([&] {
        m_Pivot = value;
        SetAnchoredPosition(anchored);
    });
}

void RectTransform::SetSizeDelta(const glm::vec2& value) {
    if (value == m_SizeDelta) {
        return;
    }
    const glm::vec2 anchored = AnchoredPosition();
    KeepChildrenAnchored([&] {
        m_SizeDelta = value;
        SetAnchoredPosition(anchored);
    });
}

Rect RectTransform::ParentRect() const {
    if (const auto* parent = dynamic_cast<const RectTransform*>(Parent())) {
        return parent->GetRect();
    }
    return {};
}

// The point in the parent's space from which the anchored position is measured. On one axis, with
// a parent from -100 to 100, anchors 0 and 0.5 and pivot 0.5, the fraction is 0.25 and the
// reference is -100 + 0.25 * 200 = -50.
glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    const glm::vec2 anchorAtPivot = m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot;
    return parent.Min() + anchorAtPivot * parent.Size();
}

glm::vec2 RectTransform::AnchoredPosition() const {
    return glm::vec2(LocalPosition()) - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(const glm::vec2& value) {
    const glm::vec2 local = AnchorReference(ParentRect()) + value;
    // Only x and y follow the anchors; the depth is kept.
    SetLocalPosition({local.x, local.y, LocalPosition().z});
}

Rect RectTransform::GetRect() const {
    const Rect parent = ParentRect();
    const glm::vec2 size = (m_AnchorMax - m_AnchorMin) * parent.Size() + m_SizeDelta;
    const glm::vec2 min = -m_Pivot * size;
    return {min.x, min.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // The part of the size that the anchors already supply. With anchors 0 and 1 in a parent 200
    // wide, a requested width of 150 gives a delta of -50, and GetRect adds the 200 back.
    const float span = (m_AnchorMax[i] - m_AnchorMin[i]) * ParentRect().Size()[i];
    glm::vec2 delta = m_SizeDelta;
    delta[i] = size - span;
    SetSizeDelta(delta);
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const Rect rect = GetRect();
    const glm::mat4 toWorld = LocalToWorldMatrix();
    const glm::vec2 corners[4] = {
        rect.Min(), {rect.X, rect.Y + rect.Height}, rect.Max(), {rect.X + rect.Width, rect.Y}};
    std::array<glm::vec3, 4> out;
    for (int i = 0; i < 4; ++i) {
        out[i] = glm::vec3(toWorld * glm::vec4(corners[i], 0.0f, 1.0f));
    }
    return out;
}

Rect RectTransform::WorldRect() const {
    const auto corners = WorldCorners();
    glm::vec2 low(corners[0]);
    glm::vec2 high(corners[0]);
    // Rotation or negative scale can make any corner the lowest or highest, so all four are
    // compared.
    for (const auto& corner : corners) {
        low = glm::min(low, glm::vec2(corner));
        high = glm::max(high, glm::vec2(corner));
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

bool RectTransform::ContainsWorldPoint(const glm::vec2& point) const {
    // Through the inverse so that rotated and scaled elements hit exactly their own area.
    const glm::vec3 local = InverseTransformPoint({point.x, point.y, Position().z});
    return GetRect().Contains({local.x, local.y});
}

} // namespace rb::engine
