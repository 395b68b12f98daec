/*
 * Checks where layout groups put their children: small UI scenes are built, a frame or layout pass
 * is run, and the world rectangles are compared with numbers worked out by hand. ChildRects
 * collects the rectangles for most of these comparisons. The y axis points up, so the first row of
 * a column has the largest y. The scenes cover grids, columns, rows, groups nested in groups, and
 * groups that are switched off or destroyed.
 */
#include "UITestScene.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/UISystem.h"

#include <functional>
#include <vector>

namespace rb::engine::test {
namespace {

using LayoutTest = UITest;

// Gives the rectangles in sibling order, so a test sees a reordering as well as a move.
std::vector<Rect> ChildRects(const GameObject& parent) {
    std::vector<Rect> rects;
    for (Transform* child : parent.GetTransform()->Children()) {
        // Looks at the child's own flag and not at its parents, so rows under an inactive panel
        // are still measured. The test of switched-off groups depends on this.
        if (child->GetGameObject()->ActiveSelf()) {
            // The cast is unchecked: the parent may hold only UI children, whose transform is a
            // RectTransform.
            rects.push_back(static_cast<RectTransform*>(child)->WorldRect());
        }
    }
    return rects;
}

TEST_F(LayoutTest, GridPlacesActiveChildrenInCellsFromTheUpperLeft) {
    struct Case {
        const char* Name;
        GridLayoutGroup::Constraint Constraint;
        TextAlignment Alignment;
        std::vector<Rect> Expected;
    };
    // The left padding of 10 leaves 390 of the 400 width. Three cells need 3 * 100 + 2 * 10 = 320
    // and a fourth would need 430, so the flexible grid has three columns. Two columns need 210,
    // and half of the 180 left over plus the padding puts the first at x = 100. The top row is at
    // 300 - 20 - 50 = 230, and each further row is 55 lower.
    const Case cases[] = {
        {"as many columns as fit",
         GridLayoutGroup::Constraint::Flexible,
         TextAlignment::UpperLeft,
         {{10, 230, 100, 50}, {120, 230, 100, 50}, {230, 230, 100, 50}, {10, 175, 100, 50}, {120, 175, 100, 50}}},
        {"two columns, centred",
         GridLayoutGroup::Constraint::FixedColumnCount,
         TextAlignment::UpperCenter,
         {{100, 230, 100, 50}, {210, 230, 100, 50}, {100, 175, 100, 50}, {210, 175, 100, 50}, {100, 120, 100, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases reuse the same object names, so each starts from a fresh engine.
        Engine::Reset();
        Canvas* canvas = MakeCanvas("Canvas", 0);
        GameObject* grid = MakeBox("Grid", canvas, {0, 0}, {400, 300});
        auto* layout = grid->AddComponent<GridLayoutGroup>();
        layout->m_Padding = {10, 0, 20, 0};
        layout->m_CellSize = {100, 50};
        layout->m_Spacing = {10, 5};
        layout->m_Constraint = c.Constraint;
        layout->m_ChildAlignment = c.Alignment;
        for (int i = 0; i < 6; ++i) {
            // Children start anywhere, with any anchors; the third one is hidden and takes no cell.
            GameObject* cell = MakeBox("Cell" + std::to_string(i), grid->GetRectTransform(), {300, 300}, {7, 7});
            cell->GetRectTransform()->SetAnchorMax({1, 1});
            // Six cells are made but five rectangles are expected, and the fourth cell moves up
            // into the place of the hidden one.
            cell->SetActive(i != 2);
        }
        Engine::RunFrames(1);
        EXPECT_EQ(ChildRects(*grid), c.Expected);
    }
}

TEST_F(LayoutTest, VerticalLayoutStacksChildrenTopDownAndClosesGaps) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* list = MakeBox("List", canvas, {0, 0}, {300, 500});
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->m_Padding = {0, 0, 10, 0};
    layout->m_Spacing = 5;
    layout->bChildControlWidth = true;
    std::vector<GameObject*> rows;
    for (float height : {50.0f, 80.0f, 40.0f}) {
        rows.push_back(MakeBox("Row", list->GetRectTransform(), {0, 0}, {100, height}));
    }
    layout->Rebuild();
    // From the top at 500: 500 - 10 - 50 = 440, then 440 - 5 - 80 = 355, then 355 - 5 - 40 = 310.
    // The width is 300 and not 100 because the group controls it, while the heights stay the rows'
    // own.
    EXPECT_EQ(ChildRects(*list), (std::vector<Rect>{{0, 440, 300, 50}, {0, 355, 300, 80}, {0, 310, 300, 40}}));

    // Nothing calls Rebuild here: the frame itself has to notice that a child was hidden.
    rows[1]->SetActive(false);
    Engine::RunFrames(1);
    EXPECT_EQ(ChildRects(*list), (std::vector<Rect>{{0, 440, 300, 50}, {0, 395, 300, 40}}));

    // A row moved by code (a scrolling list) keeps its place until the order changes.
    rows[0]->GetRectTransform()->Translate({0, 45, 0});
    Engine::RunFrames(1);
    EXPECT_EQ(ChildRects(*list)[0], (Rect{0, 485, 300, 50}));
    // The new order discards the manual shift of 45: the 40-high row now comes first at 490 - 40 =
    // 450, and the moved row follows at 395.
    rows[0]->GetTransform()->SetAsLastSibling();
    Engine::RunFrames(1);
    EXPECT_EQ(ChildRects(*list), (std::vector<Rect>{{0, 450, 300, 40}, {0, 395, 300, 50}}));

    // A row of buttons sharing the width evenly.
    GameObject* bar = MakeBox("Bar", canvas, {0, 600}, {320, 60});
    auto* row = bar->AddComponent<HorizontalLayoutGroup>();
    row->m_Spacing = 10;
    row->bChildControlWidth = row->bChildForceExpandWidth = true;
    row->m_ChildAlignment = TextAlignment::MiddleLeft;
    for (int i = 0; i < 3; ++i) {
        MakeBox("Tab", bar->GetRectTransform(), {0, 0}, {10, 20});
    }
    row->Rebuild();
    // Two gaps of 10 leave 300 of the 320 width, so each tab gets 100. The height of 20 is kept
    // and centred in the bar: 600 + (60 - 20) / 2 = 620.
    EXPECT_EQ(ChildRects(*bar), (std::vector<Rect>{{0, 620, 100, 20}, {110, 620, 100, 20}, {220, 620, 100, 20}}));
}

TEST_F(LayoutTest, ColumnsFollowTheSizeOfNestedSectionsInOnePass) {
    // A scroll view's content: a column of sections sized by their rows. Either the column sizes its
    // sections, or each section fits itself and the column takes what it got; the column may fit itself too.
    struct Case {
        const char* Name;
        bool ColumnSizesSections;
        bool ContentFits;
    };
    const Case cases[] = {
        {"the column sizes its sections", true, true},
        {"sections fit themselves", false, true},
        {"a fixed column sizes its sections", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Reset();
        Canvas* canvas = MakeCanvas("Canvas", 0);
        GameObject* content = MakeBox("Content", canvas, {0, 0}, {300, 10});
        // With the pivot on the top edge, a content that fits itself grows downwards and its top
        // stays put.
        content->GetRectTransform()->SetPivot({0, 1});
        auto* column = content->AddComponent<VerticalLayoutGroup>();
        column->m_Spacing = 10;
        column->bChildControlWidth = true;
        column->bChildControlHeight = c.ColumnSizesSections;
        if (c.ContentFits) {
            content->AddComponent<ContentSizeFitter>()->m_VerticalFit = ContentSizeFitter::FitMode::PreferredSize;
        }
        std::vector<GameObject*> sections;
        std::vector<GameObject*> rows;
        for (int count : {2, 3}) {
            // The 10 x 10 size is only a starting value that the pass has to replace.
            GameObject* section = MakeBox("Section", content->GetRectTransform(), {0, 0}, {10, 10});
            section->AddComponent<VerticalLayoutGroup>()->m_Padding = {0, 0, 5, 0};
            if (!c.ColumnSizesSections) {
                section->AddComponent<ContentSizeFitter>()->m_VerticalFit = ContentSizeFitter::FitMode::PreferredSize;
            }
            for (int i = 0; i < count; ++i) {
                rows.push_back(MakeBox("Row", section->GetRectTransform(), {0, 0}, {100, 40}));
            }
            sections.push_back(section);
        }
        // Measured after the pivot change, so the expectations don't depend on where that change
        // left the rectangle.
        const float top = content->GetRectTransform()->WorldRect().Max().y;
        const Rect contentRect = content->GetRectTransform()->WorldRect();

        // One call must settle both levels: the sections need their heights from the rows before
        // the column can place them.
        UISystem::UpdateLayouts();
        // A section is 5 of padding plus 40 per row, so 85 and 125. With the gap of 10 the second
        // one ends 85 + 10 + 125 = 220 below the top. The fixed column is only 10 high, yet its
        // sections are placed the same way and run past its lower edge.
        EXPECT_EQ(ChildRects(*content), (std::vector<Rect>{{0, top - 85, 300, 85}, {0, top - 220, 300, 125}}));
        EXPECT_EQ(ChildRects(*sections[0])[1], (Rect{0, top - 85, 100, 40}));
        const Rect fitted{0, top - 220, 300, 220};
        EXPECT_EQ(content->GetRectTransform()->WorldRect(), c.ContentFits ? fitted : contentRect);

        // A row hidden in the first section closes the gap all the way up.
        rows[1]->SetActive(false);
        UISystem::UpdateLayouts();
        // The first section shrinks to 5 + 40 = 45, so the second moves up by 40 and the total
        // becomes 180.
        EXPECT_EQ(ChildRects(*content), (std::vector<Rect>{{0, top - 45, 300, 45}, {0, top - 180, 300, 125}}));
        if (c.ContentFits) {
            EXPECT_EQ(content->GetRectTransform()->WorldRect(), (Rect{0, top - 180, 300, 180}));
        }
    }
}

TEST_F(LayoutTest, AGroupIsLaidOutOnlyWhileActiveAndEnabledAndNotAfterItGoes) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* panel = MakeBox("Panel", canvas, {0, 0}, {300, 500});
    panel->SetActive(false);
    GameObject* list = MakeBox("List", panel->GetRectTransform(), {0, 0}, {300, 500});
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    GameObject* row = MakeBox("Row", list->GetRectTransform(), {0, 0}, {100, 50});
    const Rect placed{0, 450, 100, 50};
    Engine::Frame();
    EXPECT_EQ(ChildRects(*list), (std::vector<Rect>{{0, 0, 100, 50}})) << "under an inactive panel";

    panel->SetActive(true);
    Engine::Frame();
    EXPECT_EQ(ChildRects(*list), (std::vector<Rect>{placed}));

    struct Case {
        const char* Name;
        std::function<void()> Off;
        std::function<void()> On;
    };
    const Case cases[] = {
        {"the group disabled", [&] { layout->SetEnabled(false); }, [&] { layout->SetEnabled(true); }},
        {"the panel deactivated", [&] { panel->SetActive(false); }, [&] { panel->SetActive(true); }},
        {"the list moved out of the canvas to an inactive root",
         [&] {
             GameObject* away = GameObject::CreateUI("Away");
             away->SetActive(false);
             list->GetTransform()->SetParent(away->GetTransform(), false);
         },
         [&] { list->GetTransform()->SetParent(panel->GetTransform(), false); }},
    };
    float height = 50.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Off();
        height += 10.0f;
        row->GetRectTransform()->SetSizeDelta({100, height});
        // Taken after the resize but before the frame, so any difference afterwards would come
        // from a group that should be off.
        const Rect resized = ChildRects(*list)[0];
        Engine::Frame();
        EXPECT_EQ(ChildRects(*list)[0], resized);
        c.On();
        Engine::Frame();
        // Resizing while the group was off must not be lost: the first case makes the row 60 high,
        // and switching on places it at 500 - 60 = 440.
        EXPECT_EQ(ChildRects(*list), (std::vector<Rect>{{0, 500 - height, 100, height}}));
    }

    // Destroyed with its object while others stay: the pass goes on without it.
    GameObject* other = MakeBox("Other", canvas, {0, 0}, {300, 500});
    other->AddComponent<VerticalLayoutGroup>();
    GameObject* otherRow = MakeBox("Row", other->GetRectTransform(), {0, 0}, {100, 50});
    Object::Destroy(list);
    Engine::RunFrames(2);
    // This list and row have the same sizes as the first pair had at the start, so the same
    // rectangle is expected.
    EXPECT_EQ(otherRow->GetRectTransform()->WorldRect(), placed);
}

} // namespace
} // namespace rb::engine::test
