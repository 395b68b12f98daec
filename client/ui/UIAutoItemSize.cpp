/*
 * Fits a grid's cell width to a fixed number of columns, with margins at both sides as wide as the
 * gap between cells.
 */
#include "ui/UIAutoItemSize.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ui/GridLayoutGroup.h"

namespace rb {

void UIAutoItemSize::Start() {
    // The content area is laid out by then.
    RunNextFrame([this] { Apply(); });
}

void UIAutoItemSize::Apply() {
    auto* grid = GetComponentInChildren<engine::GridLayoutGroup>(true);
    if (grid == nullptr) {
        engine::Log::Error("don't exist GridLayoutGroup");
        return;
    }
    // The column count divides the width below, so zero or less must stop here.
    if (contentRT == nullptr || xCount <= 0) {
        engine::Log::Error("UIAutoItemSize: no content area or no columns on " + Name());
        return;
    }
    const float width = contentRT->GetRect().Width;
    const glm::vec2 spacing = grid->Spacing();
    engine::Padding padding = grid->GetPadding();
    padding.Left = std::trunc(spacing.x);
    grid->SetPadding(padding);
    // Three columns have two inner gaps and two outer margins, so xCount + 1 spacings come off:
    // width 1000 and spacing 10 give (1000 - 40) / 3 = 320.
    const float cellWidth = (width - spacing.x * static_cast<float>(xCount + 1)) / static_cast<float>(xCount);
    grid->SetCellSize({cellWidth, IsCube ? cellWidth : grid->CellSize().y});
}

} // namespace rb
