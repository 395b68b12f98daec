/*
 * Checks how a rectangle follows from its anchors, pivot, size delta and anchored position, and
 * what becomes of it when the parent, the screen or the canvas scale changes. Along each axis the
 * size is the anchors' share of the parent plus the size delta, and the anchored position is the
 * pivot's offset from the anchors. The tests set these values, change something around the
 * element, and compare world rectangles. Most do so without a layout pass, so the rectangles must
 * be right immediately.
 */
#include "UITestScene.h"

#include "engine/input/Screen.h"
#include "engine/ui/UISystem.h"

namespace rb::engine::test {
namespace {

using RectTransformTest = UITest;

// One row of the table below: the values given to a child and the rectangle they must produce.
struct RectCase {
    const char* Name;
    glm::vec2 AnchorMin, AnchorMax, Pivot, Anchored, SizeDelta;
    Rect Expected; // world rectangle, parent 400 x 200 with its lower-left corner at (100, 50)
};

TEST_F(RectTransformTest, RectanglesFollowAnchorsPivotAndSize) {
    // Two rows traced: the top right corner of the parent is (500, 250), moved by -5 it is (495,
    // 245), and taking off 100 x 50 gives (395, 195). With margins, the size is 400 - 20 by 200 -
    // 10, centred on (300, 150), so it starts at (110, 55).
    const RectCase cases[] = {
        {"fixed at centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 30}, {275, 135, 50, 30}},
        {"fixed, pivot lower left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {50, 30}, {310, 170, 50, 30}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {395, 195, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
        {"stretched across, fixed height", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {100, 200, 400, 40}},
        {"stretched, shifted", {0, 0}, {1, 1}, {0.5f, 0.5f}, {15, -5}, {0, 0}, {115, 45, 400, 200}},
    };
    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* parent = MakeBox("Parent", canvas, {100, 50}, {400, 200});
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RectTransform* rect = GameObject::CreateUI("Child", parent->GetTransform())->GetRectTransform();
        rect->SetAnchorMin(c.AnchorMin);
        rect->SetAnchorMax(c.AnchorMax);
        rect->SetPivot(c.Pivot);
        rect->SetSizeDelta(c.SizeDelta);
        rect->SetAnchoredPosition(c.Anchored);
        const Rect world = rect->WorldRect();
        // Compared with a tolerance, as the sums are done in floats and may not come out exact.
        EXPECT_NEAR(world.X, c.Expected.X, 1e-3f);
        EXPECT_NEAR(world.Y, c.Expected.Y, 1e-3f);
        EXPECT_NEAR(world.Width, c.Expected.Width, 1e-3f);
        EXPECT_NEAR(world.Height, c.Expected.Height, 1e-3f);
        EXPECT_NEAR(rect->AnchoredPosition().x, c.Anchored.x, 1e-3f);
        EXPECT_NEAR(rect->AnchoredPosition().y, c.Anchored.y, 1e-3f);
    }
}

TEST_F(RectTransformTest, ScreenCanvasCoversTheScreenAndChildrenStayAnchoredWhenItChanges) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    const Rect screen = canvas->GetGameObject()->GetRectTransform()->WorldRect();
    // The test sets no size before this, so it counts on a screen of 1080 x 1920 at the start.
    EXPECT_EQ(screen, (Rect{0, 0, 1080, 1920}));

    // A bar along the top edge and a box in the lower-right corner.
    RectTransform* bar = GameObject::CreateUI("Bar", canvas->GetTransform())->GetRectTransform();
    bar->SetAnchorMin({0, 1});
    bar->SetAnchorMax({1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({0, 100});
    bar->SetAnchoredPosition({0, 0});
    RectTransform* corner = GameObject::CreateUI("Corner", canvas->GetTransform())->GetRectTransform();
    corner->SetAnchorMin({1, 0});
    corner->SetAnchorMax({1, 0});
    corner->SetPivot({1, 0});
    corner->SetSizeDelta({200, 100});
    corner->SetAnchoredPosition({-10, 10});

    Canvas::SetScreenSize({1920, 1080});
    // The bar takes the new width and hangs at 1080 - 100 = 980. The corner box ends 10 before the
    // right edge: 1920 - 10 - 200 = 1710.
    EXPECT_EQ(bar->WorldRect(), (Rect{0, 980, 1920, 100}));
    EXPECT_EQ(corner->WorldRect(), (Rect{1710, 10, 200, 100}));

    // Moving an element in screen pixels through its transform moves its rectangle there.
    corner->SetPosition({500, 400, 0});
    // The position is that of the pivot, here the lower-right corner, so the box extends 200 to
    // the left of x = 500.
    EXPECT_EQ(corner->WorldRect(), (Rect{300, 400, 200, 100}));
    const auto corners = corner->WorldCorners();
    EXPECT_EQ(glm::vec2(corners[1]), glm::vec2(300, 500)); // upper left
    EXPECT_EQ(glm::vec2(corners[3]), glm::vec2(500, 400)); // lower right
}

TEST_F(RectTransformTest, ResizingAParentKeepsTheChildrensAnchoredPositions) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    // A row hung from its top-left corner, with a label stretched over its right half.
    GameObject* row = MakeBox("Row", canvas, {0, 1000}, {400, 100});
    row->GetRectTransform()->SetPivot({0, 1});
    RectTransform* label = GameObject::CreateUI("Label", row->GetTransform())->GetRectTransform();
    label->SetAnchorMin({0.5f, 0});
    label->SetAnchorMax({1, 1});
    label->SetSizeDelta({0, 0});
    label->SetAnchoredPosition({0, 0});
    // Read after the pivot change, which may itself have moved the row.
    const Rect rowRect = row->GetRectTransform()->WorldRect();

    row->GetRectTransform()->SetSizeDelta({600, 50});
    const Rect resized = row->GetRectTransform()->WorldRect();
    EXPECT_EQ(resized.X, rowRect.X);
    EXPECT_EQ(resized.Max().y, rowRect.Max().y);
    // The label starts at half of the new width, 300, and fills the rest. It has no size of its
    // own, so its height drops to 50 with the row.
    EXPECT_EQ(label->WorldRect(), (Rect{resized.X + 300, resized.Y, 300, 50}));
}

TEST_F(RectTransformTest, ATemplatePlacedUnderAnObjectLaysItselfOutInThatRectangle) {
    // As a template file builds it: a stretched root without a parent, so every rectangle is still unsized.
    GameObject* original = GameObject::CreateUI("Panel");
    RectTransform* root = original->GetRectTransform();
    root->SetAnchorMin({0, 0});
    root->SetAnchorMax({1, 1});
    root->SetSizeDelta({0, 0});
    RectTransform* bar = GameObject::CreateUI("Bar", original->GetTransform())->GetRectTransform();
    bar->SetAnchorMin({0, 0.8f});
    bar->SetAnchorMax({1, 1});
    bar->SetSizeDelta({-20, 0});
    RectTransform* button = GameObject::CreateUI("Button", bar->GetTransform())->GetRectTransform();
    button->SetAnchorMin({1, 0.5f});
    button->SetAnchorMax({1, 0.5f});
    button->SetPivot({1, 0.5f});
    button->SetSizeDelta({50, 50});
    button->SetAnchoredPosition({-10, 0});

    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* holder = MakeBox("Holder", canvas, {100, 200}, {400, 500});
    GameObject* copy = Object::Instantiate(original, holder->GetTransform());
    const RectTransform* placedBar = copy->GetTransform()->Find("Bar")->GetGameObject()->GetRectTransform();
    // The root takes the holder's rectangle. The bar covers its top fifth, 100 of 500, less 10 at
    // either side. The button's right edge is 10 inside the bar's, at 480, and it is centred on y
    // = 650, which gives (430, 625).
    EXPECT_EQ(copy->GetRectTransform()->WorldRect(), (Rect{100, 200, 400, 500}));
    EXPECT_EQ(placedBar->WorldRect(), (Rect{110, 600, 380, 100}));
    EXPECT_EQ(placedBar->GetTransform()->Find("Button")->GetGameObject()->GetRectTransform()->WorldRect(),
              (Rect{430, 625, 50, 50}));
    Object::Destroy(original);

    // A copy of a laid-out piece under a wider parent: its parts keep their places against its own corners.
    GameObject* wide = MakeBox("Wide", canvas, {0, 0}, {800, 500});
    // Copies the placed bar and not the template, so its anchors must be applied to the new parent
    // instead of keeping its 380 width: 800 - 20 = 780.
    GameObject* again = Object::Instantiate(placedBar->GetGameObject(), wide->GetTransform());
    EXPECT_EQ(again->GetRectTransform()->WorldRect(), (Rect{10, 400, 780, 100}));
    EXPECT_EQ(again->GetTransform()->Find("Button")->GetGameObject()->GetRectTransform()->WorldRect(),
              (Rect{730, 425, 50, 50}));
}

TEST_F(RectTransformTest, RotatedAndScaledElementsHitOnlyTheirOwnArea) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    RectTransform* rect = MakeBox("Box", canvas, {500, 500}, {200, 20})->GetRectTransform();
    // A centred pivot makes (600, 600) the middle of the box, and the turn and the scale both work
    // around it.
    rect->SetPivot({0.5f, 0.5f});
    rect->SetPosition({600, 600, 0});
    rect->SetLocalEulerAngles({0, 0, 90});
    rect->SetLocalScale({2, 1, 1});
    // Scaled to 400 x 20, then turned upright: 20 wide and 400 tall around (600, 600).
    EXPECT_TRUE(rect->ContainsWorldPoint({600, 790}));
    EXPECT_TRUE(rect->ContainsWorldPoint({608, 600}));
    EXPECT_FALSE(rect->ContainsWorldPoint({615, 600}));
    EXPECT_FALSE(rect->ContainsWorldPoint({600, 810}));
}

TEST_F(RectTransformTest, AReferenceResolutionScalesTheCanvasToTheScreen) {
    Canvas::SetScreenSize({540, 960});
    Canvas* canvas = MakeCanvas("Canvas", 0);
    canvas->SetReferenceResolution({1080, 1920});
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    // Size is in the canvas's own units and stays at the reference, while world rectangles are in
    // screen pixels, half as large here.
    EXPECT_EQ(canvas->GetGameObject()->GetRectTransform()->Size(), glm::vec2(1080, 1920));
    Image* button = MakeImage("Button", canvas, {100, 200}, {200, 100});
    EXPECT_EQ(button->WorldRect(), (Rect{50, 100, 100, 50}));
    // The point is in pixels. Read as canvas units, y = 140 would lie below the button, which
    // starts at 200.
    EXPECT_EQ(UISystem::Raycast({140, 140}), button->GetGameObject());

    // A wider screen matched on height keeps the layout's height.
    Canvas::SetScreenSize({1920, 960});
    canvas->SetMatchWidthOrHeight(1.0f);
    // Matching on height gives 960 / 1920 = 0.5, and the width is then 1920 / 0.5 = 3840 units.
    // Matching on width would give about 1.78.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->GetGameObject()->GetRectTransform()->Size(), glm::vec2(3840, 1920));

    // A size set on the Screen alone reaches the canvases with the next layout pass.
    Screen::SetSize(960, 960);
    // Unlike Canvas::SetScreenSize above, this way of setting the size needs the pass before the
    // canvas is read. The scale stays 0.5, so 960 pixels become 1920 units both ways.
    UISystem::UpdateLayouts();
    EXPECT_EQ(canvas->GetGameObject()->GetRectTransform()->Size(), glm::vec2(1920, 1920));
}

} // namespace
} // namespace rb::engine::test
