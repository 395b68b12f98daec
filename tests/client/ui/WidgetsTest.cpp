/*
 * Checks a draggable panel, two components that size grid cells, and an endlessly looping list.
 * The panel and the list are mostly driven by handing pointer events to their handlers, with one
 * panel test going through the pointer driver instead. The grid sizers work on their own once
 * frames run, so those tests build a grid, advance two frames and read the cell size. Expected
 * values follow from a screen of 1080 x 1920 and the box sizes chosen here, so changing a size
 * means working out the numbers again.
 */
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/Log.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "ui/InfiniteLoopScroll.h"
#include "ui/UIAutoItemSize.h"
#include "ui/UIAutoScrollViewItemSize.h"
#include "ui/UIDragPanel.h"

namespace rb::test {

namespace {

using engine::GameObject;
using engine::PointerEventData;

// Builds the event by hand with just the two fields set here; the remaining ones keep their
// defaults.
PointerEventData At(glm::vec2 position, glm::vec2 delta = {0.0f, 0.0f}) {
    PointerEventData data;
    data.Position = position;
    data.Delta = delta;
    return data;
}

class DragPanelTest : public UIFixture {
protected:
    // A 200 x 100 panel with its lower-left corner at (low) on a full-screen canvas (or under a plain object).
    UIDragPanel* MakePanel(glm::vec2 low, bool onCanvas = true) {
        // The plain parent gives the panel no canvas above it, which is the case where grabbing
        // must not move the pivot.
        GameObject* parent = onCanvas ? MakeCanvas("Canvas") : engine::GameObject::CreateUI("Plain");
        GameObject* panel = MakeBox("Panel", parent, low, {200.0f, 100.0f});
        panel->AddComponent<engine::Image>();
        return panel->AddComponent<UIDragPanel>();
    }
};

TEST_F(DragPanelTest, DragIsClampedToTheScreen) {
    struct Case {
        glm::vec2 To;
        glm::vec2 Expected;
    };
    // With the pivot in the lower-left corner, a 200 x 100 panel on a 1080 x 1920 screen may have
    // x from 0 to 880 and y from 0 to 1820. A drag to x 1000 therefore stops at 880, and one to y
    // 1900 at 1820.
    const std::vector<Case> cases = {
        {{1000.0f, 50.0f}, {880.0f, 50.0f}},    {{-30.0f, 10.0f}, {0.0f, 10.0f}},
        {{500.0f, 1900.0f}, {500.0f, 1820.0f}}, {{500.0f, -5.0f}, {500.0f, 0.0f}},
        {{400.0f, 700.0f}, {400.0f, 700.0f}},
    };
    UIDragPanel* panel = MakePanel({0.0f, 0.0f});
    // The size is already known here although no frame has run, and the clamping below depends on
    // it.
    EXPECT_EQ(panel->panelSize, glm::vec2(200.0f, 100.0f));
    for (const Case& c : cases) {
        panel->OnDrag(At(c.To));
        const glm::vec3 position = panel->rectTran->Position();
        EXPECT_EQ(glm::vec2(position), c.Expected) << c.To.x << "," << c.To.y;
    }
}

TEST_F(DragPanelTest, BeginDragMovesThePivotToTheGrabbedPointWithoutAJump) {
    UIDragPanel* panel = MakePanel({0.0f, 0.0f});
    const engine::Rect before = panel->rectTran->WorldRect();
    // The grabbed point lies 50 of 200 across and 75 of 100 up, which gives a pivot of 0.25, 0.75.
    // The rectangle must stay equal, so the position has to move together with the pivot.
    panel->OnBeginDrag(At({50.0f, 75.0f}));
    EXPECT_EQ(panel->rectTran->Pivot(), glm::vec2(0.25f, 0.75f));
    EXPECT_EQ(panel->rectTran->WorldRect(), before);
    // The grabbed point now keeps the right part of the panel on screen too.
    panel->OnDrag(At({1000.0f, 50.0f}));
    // Three quarters of the width lie right of the pivot, so x stops at 1080 - 150 = 930. Three
    // quarters of the height lie below it, so y is raised from 50 to 75.
    EXPECT_EQ(glm::vec2(panel->rectTran->Position()), glm::vec2(930.0f, 75.0f));
}

TEST_F(DragPanelTest, PanelOutsideACanvasKeepsItsPivotButStillClamps) {
    UIDragPanel* panel = MakePanel({0.0f, 0.0f}, false);
    panel->OnBeginDrag(At({50.0f, 75.0f}));
    EXPECT_EQ(panel->rectTran->Pivot(), glm::vec2(0.0f, 0.0f));
    // The pivot is still the corner, so the limit is 1080 - 200 = 880 and y stays at 50, unlike
    // the case on a canvas.
    panel->OnDrag(At({1000.0f, 50.0f}));
    EXPECT_EQ(glm::vec2(panel->rectTran->Position()), glm::vec2(880.0f, 50.0f));
}

TEST_F(DragPanelTest, PointerDragReachesThePanelAndTellsWhereItEnded) {
    UIDragPanel* panel = MakePanel({100.0f, 100.0f});
    std::vector<glm::vec2> ends;
    panel->AddDragEndCallback([&](const glm::vec2& p) { ends.push_back(p); });
    // A null callback must not disturb the end of the drag; the count of one below comes from the
    // real callback.
    panel->AddDragEndCallback(nullptr);
    engine::Engine::RunFrames(1);
    // The press lands on the centre of the panel, which spans 100 to 300 across and 100 to 200 up,
    // so the pivot becomes the middle.
    engine::PointerDriver::DragAt({200.0f, 150.0f}, {1070.0f, 150.0f}, 100);
    ASSERT_EQ(ends.size(), 1u);
    // The callback gets the pointer's position, not the panel's: the pivot itself is held at 1080
    // - 100 = 980.
    EXPECT_EQ(ends[0], glm::vec2(1070.0f, 150.0f));
    // Grabbed at its centre: the right edge stops at the screen's edge.
    EXPECT_FLOAT_EQ(panel->rectTran->WorldRect().Max().x, 1080.0f);
}

class GridSizeTest : public UIFixture {
protected:
    // A content area of `size` holding a grid with cells of 100 x 50.
    engine::GridLayoutGroup* MakeGrid(glm::vec2 size, glm::vec2 spacing) {
        m_Content = MakeBox("Content", MakeCanvas("Canvas"), {0.0f, 0.0f}, size);
        auto* grid = m_Content->AddComponent<engine::GridLayoutGroup>();
        grid->SetCellSize({100.0f, 50.0f});
        grid->SetSpacing(spacing);
        return grid;
    }
    GameObject* m_Content = nullptr;
};

TEST_F(GridSizeTest, ColumnsShareTheContentWidth) {
    for (const bool cube : {false, true}) {
        // Each pass starts from a fresh engine, so the grid and its content have to be made after
        // this call; MakeGrid also replaces m_Content.
        engine::Engine::Reset();
        engine::GridLayoutGroup* grid = MakeGrid({1000.0f, 600.0f}, {10.0f, 10.0f});
        // These paddings differ from the ones expected at the end, which shows that the sizer
        // overwrites them.
        grid->SetPadding({3.0f, 4.0f, 5.0f, 6.0f});
        auto* sizer = m_Content->AddComponent<UIAutoItemSize>();
        sizer->xCount = 4;
        sizer->contentRT = m_Content->GetRectTransform();
        sizer->IsCube = cube;
        engine::Engine::RunFrames(1);
        EXPECT_EQ(grid->CellSize(), glm::vec2(100.0f, 50.0f)) << "not before the frame after start";
        engine::Engine::RunFrames(1);
        // Four cells of 237.5 take 950 of the 1000 width. The remaining 50 are three gaps of 10
        // plus 20 for the sides, of which the left padding is 10. Without the cube option the
        // height stays at the authored 50.
        EXPECT_EQ(grid->CellSize(), glm::vec2(237.5f, cube ? 237.5f : 50.0f));
        EXPECT_EQ(grid->GetPadding().Left, 10.0f);
        EXPECT_EQ(grid->GetPadding().Top, 5.0f);
    }
}

TEST_F(GridSizeTest, ScrollViewCellsAreFractionsOfTheContent) {
    struct Case {
        float X, Y;
        bool Cube;
        glm::vec2 Expected;
    };
    // The content is 1000 x 800. Fractions of 0.5 and 0.5 give 500 x 400. If one fraction is zero,
    // that side follows from the other at a ratio of two to one: width 500 gives height 250,
    // height 400 gives width 800. With both at zero or below, the cell fills the content. A cube
    // uses the width for both sides, so 0.25 gives 250 x 250 whatever the height fraction says.
    const std::vector<Case> cases = {
        {0.5f, 0.5f, false, {500.0f, 400.0f}}, {0.5f, 0.0f, false, {500.0f, 250.0f}},
        {0.0f, 0.5f, false, {800.0f, 400.0f}}, {0.0f, 0.0f, false, {1000.0f, 800.0f}},
        {0.25f, 0.5f, true, {250.0f, 250.0f}}, {-1.0f, -1.0f, false, {1000.0f, 800.0f}},
    };
    for (const Case& c : cases) {
        engine::Engine::Reset();
        engine::GridLayoutGroup* grid = MakeGrid({1000.0f, 800.0f}, {0.0f, 0.0f});
        auto* sizer = m_Content->AddComponent<UIAutoScrollViewItemSize>();
        sizer->precentX = c.X;
        sizer->precentY = c.Y;
        sizer->isCube = c.Cube;
        sizer->contentRT = m_Content->GetRectTransform();
        engine::Engine::RunFrames(2);
        EXPECT_EQ(grid->CellSize(), c.Expected) << c.X << " " << c.Y << " " << c.Cube;
    }
}

TEST_F(GridSizeTest, WithoutAGridNothingChangesAndItIsLogged) {
    engine::LogCapture log;
    GameObject* content = MakeBox("Content", MakeCanvas("Canvas"), {0.0f, 0.0f}, {1000.0f, 800.0f});
    content->AddComponent<UIAutoItemSize>()->contentRT = content->GetRectTransform();
    content->AddComponent<UIAutoScrollViewItemSize>()->contentRT = content->GetRectTransform();
    engine::Engine::RunFrames(2);
    // Both components sit on the same object and each logs once, although two frames have run.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "don't exist GridLayoutGroup"), 2);
}

class LoopScrollTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        GameObject* canvas = MakeCanvas("Canvas");
        m_Content = MakeBox("Content", canvas, {0.0f, 0.0f}, {400.0f, 1000.0f});
        // The spacing of 10 and the template height of 90 make up the step of 100 on which the
        // drag tests are built.
        m_Content->AddComponent<engine::VerticalLayoutGroup>()->SetSpacing(10.0f);
        m_Template = MakeBox("Template", m_Content, {0.0f, 0.0f}, {400.0f, 90.0f});
        m_Template->AddComponent<engine::Text>();
        // A child that is not the template, there to show that Init clears out what the content
        // held before.
        MakeBox("Leftover", m_Content, {0.0f, 0.0f}, {10.0f, 10.0f});
        m_Scroll = m_Content->AddComponent<Utility::UI::InfiniteLoopScroll>();
        m_Scroll->itemTemplate = m_Template;
        m_Scroll->content = m_Content->GetTransform();
        m_Scroll->spawnCount = 5;
        // Fields must be set before Init, which reads the template, the content and the count to
        // build the items. The callback records each reported move for the tests to inspect.
        m_Scroll->Init([this](GameObject* item, const glm::vec3& position) { m_Moves.push_back({item, position}); });
        // The layout needs a frame to place the new items before their positions are read.
        engine::Engine::RunFrames(1);
    }

    // Names of the items the layout places, in order.
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (engine::Transform* child : m_Content->GetTransform()->Children()) {
            // The hidden template is still a child and may sit anywhere among the items, so
            // inactive children are skipped.
            if (child->GetGameObject()->ActiveSelf()) {
                names.push_back(child->Name());
            }
        }
        return names;
    }
    // The list reads the movement from the event's delta, so the pointer's position can stay at
    // zero.
    void Drag(float dy) { m_Scroll->OnDrag(At({0.0f, 0.0f}, {0.0f, dy})); }

    GameObject* m_Content = nullptr;
    GameObject* m_Template = nullptr;
    Utility::UI::InfiniteLoopScroll* m_Scroll = nullptr;
    std::vector<std::pair<GameObject*, glm::vec3>> m_Moves;
};

TEST_F(LoopScrollTest, InitReplacesTheChildrenWithNumberedItems) {
    EXPECT_EQ(Order(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // Five items and the template make six; the leftover child is gone.
    EXPECT_EQ(m_Content->GetTransform()->ChildCount(), 6) << "the template stays, hidden";
    EXPECT_FALSE(m_Template->ActiveSelf());
    ASSERT_EQ(m_Scroll->items.size(), 5u);
    EXPECT_EQ(m_Scroll->items[3]->GetComponent<engine::Text>()->GetText(), "3");
    EXPECT_EQ(m_Scroll->maxIndex, 5);
    EXPECT_EQ(m_Scroll->itemHeight, 90.0f);
    EXPECT_EQ(m_Scroll->contSpace, 10.0f);
    EXPECT_EQ(m_Scroll->moveDist, 0.0f);
}

TEST_F(LoopScrollTest, DraggingStepsTheItemsAndWrapsThemRound) {
    std::vector<float> before;
    for (const auto& item : m_Scroll->items) {
        before.push_back(item->GetTransform()->Position().y);
    }
    // Distance gathers until a whole step (item height plus spacing) is reached.
    Drag(60.0f);
    // The gathered distance is tested before the new delta is added. This call still sees 60,
    // below the step of 100, so it merely raises the sum to 120.
    Drag(60.0f);
    EXPECT_TRUE(m_Moves.empty());
    EXPECT_EQ(m_Scroll->moveDist, 120.0f);
    // This call finds 120 gathered and makes the step. The sum then returns to zero, so neither
    // the surplus of 20 nor this call's own 60 is carried over.
    Drag(60.0f);
    ASSERT_EQ(m_Moves.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m_Moves[i].first, m_Scroll->items[i].Get());
        // An item is reported one step of 100 above its starting height, not by the distance
        // dragged.
        EXPECT_FLOAT_EQ(m_Moves[i].second.y, before[i] + 100.0f);
    }
    EXPECT_EQ(m_Scroll->moveDist, 0.0f);
    EXPECT_EQ(m_Scroll->maxIndex, 6);
    // The first child went to the end: the hidden template first, then the top item.
    Drag(120.0f);
    // The 120 was merely gathered by the call before; any further drag, even one of 1, sets off
    // the step.
    Drag(1.0f);
    EXPECT_EQ(Order(), (std::vector<std::string>{"1", "2", "3", "4", "0"}));
    EXPECT_EQ(m_Scroll->maxIndex, 7);

    // Back the other way: the last child comes to the front.
    Drag(-130.0f);
    EXPECT_EQ(Order(), (std::vector<std::string>{"1", "2", "3", "4", "0"}));
    // The same delay holds downwards: -130 is gathered first and this small drag triggers the step
    // that brings item 0 back to the front.
    Drag(-1.0f);
    EXPECT_EQ(Order(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(m_Scroll->moveDist, 0.0f);
}

} // namespace

} // namespace rb::test
