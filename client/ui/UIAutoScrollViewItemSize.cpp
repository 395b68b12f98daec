/*
 * Derives a grid's cell size from the content area, either as a square or from one or two
 * fractions of its sides.
 */
#include "ui/UIAutoScrollViewItemSize.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ui/GridLayoutGroup.h"

namespace rb {

void UIAutoScrollViewItemSize::Start() {
    // The content area is laid out by then.
    RunNextFrame([this] { Apply(); });
}

void UIAutoScrollViewItemSize::Apply() {
    auto* grid = GetComponentInChildren<engine::GridLayoutGroup>(true);
    if (grid == nullptr) {
        engine::Log::Error("don't exist GridLayoutGroup");
        return;
    }
    if (contentRT == nullptr) {
        engine::Log::Error("UIAutoScrollViewItemSize: no content area on " + Name());
        return;
    }
    const glm::vec2 area = contentRT->GetRect().Size();
    const glm::vec2 cell = grid->CellSize();
    float a = area.x * (precentX > 0.0f ? precentX : 1.0f);
    // A square cell takes its side from the area's width alone; precentY plays no part.
    float b = a;
    if (!isCube) {
        b = area.y * (precentY > 0.0f ? precentY : 1.0f);
        // The side without a fraction keeps the cell's aspect.
        if (precentX == 0.0f && precentY != 0.0f && cell.y != 0.0f) {
            // With an area 600 high, precentY 0.5 and a 100 by 50 cell, b is 300 and a becomes
            // 600. A zero cell height would divide by zero, so the full width then stays.
            a = b * cell.x / cell.y;
        } else if (precentY == 0.0f && precentX != 0.0f && cell.x != 0.0f) {
            b = a * cell.y / cell.x;
        }
    }
    grid->SetCellSize({a, b});
}

} // namespace rb
