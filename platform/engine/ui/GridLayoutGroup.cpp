/*
 * Splits a child count into columns and rows and puts each child in its cell. BlockSize and Place
 * both take that split from Arrange, so the reported size and the placed cells agree. Place aligns
 * the whole block in the content area, then counts cells from the block's top left, mirrored for
 * the other start corners.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace rb::engine {

GridLayoutGroup::Shape GridLayoutGroup::Arrange(const RectTransform& self, int count) const {
    const Rect area = ContentArea(self);
    int columns = 1;
    int rows = 1;
    // At least 1, because the count is a divisor below.
    const int fixed = std::max(1, m_ConstraintCount);
    auto fitting = [](float room, float cell, float gap) {
        // n cells take n * cell + (n - 1) * gap, so one gap is added to the room first: room 320,
        // cell 100, gap 10 gives 330 / 110 = 3. The 1e-3 keeps rounding from losing a cell that
        // just fits.
        return cell + gap > 0.0f ? std::max(1, static_cast<int>(std::floor((room + gap + 1e-3f) / (cell + gap)))) : 1;
    };
    if (m_Constraint == Constraint::FixedColumnCount) {
        columns = fixed;
        // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
        rows = (count + columns - 1) / columns;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        rows = fixed;
        columns = (count + rows - 1) / rows;
    } else if (m_StartAxis == StartAxis::Horizontal) {
        columns = fitting(area.Width, m_CellSize.x, m_Spacing.x);
        rows = (count + columns - 1) / columns;
    } else {
        rows = fitting(area.Height, m_CellSize.y, m_Spacing.y);
        columns = (count + rows - 1) / rows;
    }
    // A partly filled grid is only as wide (or tall) as the cells it uses.
    const int usedColumns = m_StartAxis == StartAxis::Horizontal ? std::min(columns, count) : columns;
    const int usedRows = m_StartAxis == StartAxis::Vertical ? std::min(rows, count) : rows;
    return {columns, rows, usedColumns, usedRows};
}

glm::vec2 GridLayoutGroup::BlockSize(const RectTransform& self, const std::vector<RectTransform*>& children) const {
    const Shape shape = Arrange(self, static_cast<int>(children.size()));
    return {shape.UsedColumns * m_CellSize.x + (shape.UsedColumns - 1) * m_Spacing.x,
            shape.UsedRows * m_CellSize.y + (shape.UsedRows - 1) * m_Spacing.y};
}

void GridLayoutGroup::AppendSettings(std::vector<float>& out) const {
    out.insert(out.end(), {m_CellSize.x, m_CellSize.y, m_Spacing.x, m_Spacing.y, float(m_StartCorner),
                           float(m_StartAxis), float(m_Constraint), float(m_ConstraintCount)});
}

void GridLayoutGroup::Place(RectTransform& self, const std::vector<RectTransform*>& children) {
    const int count = static_cast<int>(children.size());
    if (count == 0) {
        return;
    }
    const Shape shape = Arrange(self, count);
    const glm::vec2 step = m_CellSize + m_Spacing;
    const glm::vec2 block = BlockSize(self, children);
    const glm::vec2 origin = BlockOrigin(ContentArea(self), block);
    const bool fromRight = m_StartCorner == Corner::UpperRight || m_StartCorner == Corner::LowerRight;
    const bool fromBottom = m_StartCorner == Corner::LowerLeft || m_StartCorner == Corner::LowerRight;
    for (int i = 0; i < count; ++i) {
        int column = m_StartAxis == StartAxis::Horizontal ? i % shape.Columns : i / shape.Rows;
        int row = m_StartAxis == StartAxis::Horizontal ? i / shape.Columns : i % shape.Rows;
        if (fromRight) {
            // Mirrors within the used columns only: 2 children filling a 5-column grid by rows
            // swap columns 0 and 1.
            column = shape.UsedColumns - 1 - column;
        }
        if (fromBottom) {
            row = shape.UsedRows - 1 - row;
        }
        // Y grows upwards, so row 0 hangs from the block's top edge and later rows step down.
        const float top = origin.y + block.y - row * step.y;
        PlaceChild(*children[i], {origin.x + column * step.x, top - m_CellSize.y, m_CellSize.x, m_CellSize.y});
    }
}

} // namespace rb::engine
