#pragma once

#include "engine/ui/LayoutGroup.h"

namespace rb::engine {

// Children in cells of one size, filled along rows (or columns) from a start corner; every child takes the
// cell size. Without a constraint, as many columns as fit the width.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 CellSize() const { return m_CellSize; }
    void SetCellSize(const glm::vec2& size) { m_CellSize = size; }
    glm::vec2 Spacing() const { return m_Spacing; }
    void SetSpacing(const glm::vec2& spacing) { m_Spacing = spacing; }

    glm::vec2 m_CellSize{100.0f, 100.0f};
    glm::vec2 m_Spacing{0.0f, 0.0f};
    Corner m_StartCorner = Corner::UpperLeft;
    StartAxis m_StartAxis = StartAxis::Horizontal;
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;

protected:
    void Place(RectTransform& self, const std::vector<RectTransform*>& children) override;
    glm::vec2 BlockSize(const RectTransform& self, const std::vector<RectTransform*>& children) const override;
    void AppendSettings(std::vector<float>& out) const override;

private:
    struct Shape {
        int Columns;
        int Rows;
        int UsedColumns;
        int UsedRows;
    };
    Shape Arrange(const RectTransform& self, int count) const;
};

} // namespace rb::engine
