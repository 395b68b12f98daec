/*
 * Moves a panel with the pointer and holds its edges at the screen's borders. OnBeginDrag makes
 * the grabbed point the pivot, so OnDrag can simply place the pivot at the pointer and correct for
 * the edges. Both work from the size taken in Awake.
 */
#include "ui/UIDragPanel.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace rb {

void UIDragPanel::Awake() {
    rectTran = GetGameObject()->GetRectTransform();
    if (rectTran == nullptr) {
        return;
    }
    if (zeroPivot) {
        rectTran->SetPivot({0.0f, 0.0f});
    }
    // Measured once here; a later change of the rectangle's size doesn't reach the drag limits by
    // itself.
    panelSize = rectTran->Size();
}

void UIDragPanel::AddDragEndCallback(std::function<void(const glm::vec2&)> callback) {
    if (callback) {
        dragEndCallback = std::move(callback);
    }
}

void UIDragPanel::OnBeginDrag(const engine::PointerEventData& data) {
    if (rectTran == nullptr) {
        return;
    }
    engine::Transform* parent = rectTran->Parent();
    if (parent == nullptr || parent->GetComponent<engine::Canvas>() == nullptr) {
        return;
    }
    // The pivot moves to the grabbed point and the panel to the pointer, so it does not jump.
    const glm::vec2 p = data.Position;
    const glm::vec3 q = rectTran->Position();
    const glm::vec2 v = rectTran->Pivot();
    const glm::vec2 s = panelSize;
    if (s.x == 0.0f || s.y == 0.0f) {
        return;
    }
    // The lower-left corner is position minus pivot times size. At x 300, pivot 0.5 and width 200
    // it is 200, so a grab at 250 gives pivot 0.25, and position 250 leaves the corner at 200.
    rectTran->SetPivot({(p.x - (q.x - v.x * s.x)) / s.x, (p.y - (q.y - v.y * s.y)) / s.y});
    rectTran->SetPosition({p.x, p.y, 0.0f});
}

void UIDragPanel::OnDrag(const engine::PointerEventData& data) {
    if (rectTran == nullptr) {
        return;
    }
    const glm::vec2 p = data.Position;
    const glm::vec2 v = rectTran->Pivot();
    const glm::vec2 s = panelSize;
    // Screen-space canvases are in these pixels, the same the pointer reports.
    const float width = engine::Canvas::ScreenSize().x;
    const float height = engine::Canvas::ScreenSize().y;
    float x = p.x;
    // The pivot splits the panel's width: with pivot 0.25 and width 200, 150 lie to its right and
    // 50 to its left. On a 1080 screen x is therefore held between 50 and 930.
    if (p.x + (1.0f - v.x) * s.x > width) {
        x = width - (1.0f - v.x) * s.x;
    } else if (p.x - v.x * s.x < 0.0f) {
        x = v.x * s.x;
    }
    float y = p.y;
    if (p.y + (1.0f - v.y) * s.y > height) {
        y = height - (1.0f - v.y) * s.y;
    } else if (p.y - v.y * s.y < 0.0f) {
        y = v.y * s.y;
    }
    rectTran->SetPosition({x, y, 0.0f});
}

void UIDragPanel::OnEndDrag(const engine::PointerEventData& data) {
    if (dragEndCallback) {
        // The callback gets the pointer's position, which can differ from the panel's when an edge
        // held the panel back.
        dragEndCallback(data.Position);
    }
}

} // namespace rb
