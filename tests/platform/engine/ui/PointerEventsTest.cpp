#include "UITestScene.h"

#include "engine/Log.h"
#include "engine/input/Gui.h"
#include "engine/input/GuiBehaviour.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <fmt/format.h>

#include <vector>

namespace rb::engine::test {
namespace {

// Writes down every pointer notification it gets.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // One list for the different kinds of notification, so a test checks their order as well as
    // their content.
    std::vector<std::string> Events;

    void OnPointerDown(const PointerEventData& d) override { Add("down", d); }
    void OnPointerUp(const PointerEventData& d) override { Add("up", d); }
    void OnPointerClick(const PointerEventData& d) override { Add("click", d); }
    void OnBeginDrag(const PointerEventData& d) override { Add("begin", d); }
    void OnDrag(const PointerEventData& d) override {
        // Drags also log the delta, the step since the last reported position. Whole numbers print
        // without a fraction, which keeps the expected strings short.
        Events.push_back(fmt::format("drag {},{} by {},{}", d.Position.x, d.Position.y, d.Delta.x, d.Delta.y));
    }
    void OnEndDrag(const PointerEventData& d) override { Add("end", d); }

private:
    void Add(const char* what, const PointerEventData& d) {
        Events.push_back(fmt::format("{} {},{}", what, d.Position.x, d.Position.y));
    }
};

using PointerEventsTest = UITest;

// A miss gets a name too, so hits and misses can share one table. No test object may be called
// "nothing".
std::string HitName(glm::vec2 point) {
    GameObject* hit = UISystem::Raycast(point);
    return hit != nullptr ? hit->Name() : "nothing";
}

TEST_F(PointerEventsTest, TheTopmostTargetWinsByCanvasOrderThenHierarchy) {
    // Created before the lower canvas, so creation order alone would put it underneath.
    Canvas* popupCanvas = MakeCanvas("PopupCanvas", 5);
    MakeImage("Popup", popupCanvas, {150, 150}, {100, 100});

    Canvas* hud = MakeCanvas("Hud", 0);
    MakeImage("Back", hud, {0, 0}, {500, 500});
    MakeImage("Front", hud, {100, 100}, {200, 200});
    // Nested under the lowest canvas but with order 20: its own order must count, or the popup at
    // order 5 would win at (210, 210).
    Canvas* tooltipCanvas = MakeCanvas("TooltipCanvas", 20, hud->GetTransform());
    MakeImage("Tooltip", tooltipCanvas, {200, 200}, {30, 30});

    // Things over the popup that must not take the pointer.
    Canvas* top = MakeCanvas("Top", 10);
    MakeImage("Hidden", top, {150, 150}, {100, 100})->GetGameObject()->SetActive(false);
    MakeImage("Ghost", top, {150, 150}, {100, 100})
        ->GetGameObject()
        ->AddComponent<CanvasGroup>()
        ->SetBlocksRaycasts(false);
    MakeImage("Disabled", top, {150, 150}, {100, 100})->SetEnabled(false);
    MakeImage("NoTarget", top, {150, 150}, {100, 100})->SetRaycastTarget(false);
    MakeBox("Label", top, {150, 150}, {100, 100})->AddComponent<Text>()->SetText("drawn, not hit");
    // The flag is set for this raycaster alone, and Clear, with alpha 0, is the image it concerns.
    top->GetGameObject()->GetComponent<GraphicRaycaster>()->bIgnoreTransparent = true;
    MakeImage("Clear", top, {150, 150}, {100, 100})->SetAlpha(0.0f);
    Canvas* noRaycaster = MakeCanvas("Decor", 30);
    noRaycaster->GetGameObject()->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    // Covers the whole screen at the highest order, so if its disabled raycaster still counted,
    // even (600, 600) would report a hit.
    MakeImage("Sparkle", noRaycaster, {0, 0}, {1080, 1920});

    // Each point adds a layer: (50, 50) lies on Back alone, (120, 120) also on Front, (175, 175)
    // also on Popup, and (210, 210) also on Tooltip. (600, 600) is outside the 500 x 500 back
    // image.
    const std::pair<glm::vec2, const char*> cases[] = {
        {{50, 50}, "Back"},      {{120, 120}, "Front"},   {{175, 175}, "Popup"},
        {{210, 210}, "Tooltip"}, {{600, 600}, "nothing"},
    };
    for (const auto& [point, expected] : cases) {
        EXPECT_EQ(HitName(point), expected) << point.x << "," << point.y;
    }

    // Moving the back image to the end of its siblings puts it over the front one.
    GameObject::Find("Hud/Back")->GetTransform()->SetAsLastSibling();
    EXPECT_EQ(HitName({120, 120}), "Back");
    // Raising the hud's order above the popup's lets it cover the popup too.
    hud->SetSortingOrder(6);
    // Back answers here and not Front because the reordering above still holds.
    EXPECT_EQ(HitName({175, 175}), "Back");
}

TEST_F(PointerEventsTest, ADragReachesTheHandlerOnAParentWithPositionsAndDeltas) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* panel = MakeBox("Panel", canvas, {0, 0}, {400, 400});
    auto* recorder = panel->AddComponent<Recorder>();
    // The grip takes the hit but has no handler, so the events must climb to the recorder on its
    // parent.
    MakeImage("Grip", panel->GetRectTransform(), {50, 50}, {100, 100});

    EventSystem::PointerDown({100, 100});
    EventSystem::PointerMove({103, 100}); // within the drag threshold: nothing yet
    EventSystem::PointerMove({120, 100});
    EventSystem::PointerMove({120, 130});
    EventSystem::PointerUp({125, 130});
    // The first drag reports 20 and not 17: the 3 pixels moved within the threshold are not lost.
    // The release at (125, 130) had no move before it, so it yields a last drag of 5 before "up"
    // and "end". No click follows a drag.
    EXPECT_EQ(recorder->Events, (std::vector<std::string>{
                                    "down 100,100",
                                    "begin 120,100",
                                    "drag 120,100 by 20,0",
                                    "drag 120,130 by 0,30",
                                    "drag 125,130 by 5,0",
                                    "up 125,130",
                                    "end 125,130",
                                }));

    // Without moving it is a click; released far off it is a drag there, and no click.
    recorder->Events.clear();
    PointerDriver::ClickAt({60, 60});
    EventSystem::PointerDown({60, 60});
    // The jump comes with the release itself, so begin, drag, up and end must all come out of this
    // one call.
    EventSystem::PointerUp({900, 900});
    EXPECT_EQ(recorder->Events,
              (std::vector<std::string>{"down 60,60", "up 60,60", "click 60,60", "down 60,60", "begin 900,900",
                                        "drag 900,900 by 840,840", "up 900,900", "end 900,900"}));
}

TEST_F(PointerEventsTest, ClicksGoToTheNearestHandlerAndNonInteractableButtonsSwallowThem) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    Image* back = MakeImage("Back", canvas, {0, 0}, {1080, 1920});
    auto* backButton = back->GetGameObject()->AddComponent<Button>();
    int backClicks = 0;
    backButton->OnClick().AddListener([&] { ++backClicks; });

    // A button whose only raycast target is the icon on a child object.
    GameObject* ok = MakeBox("Ok", canvas, {100, 100}, {200, 80});
    auto* okButton = ok->AddComponent<Button>();
    MakeImage("Icon", ok->GetRectTransform(), {0, 0}, {200, 80});
    int okClicks = 0;
    okButton->OnClick().AddListener([&] { ++okClicks; });

    // The click is aimed at the centre of Ok, (200, 140), where the icon is hit and the button on
    // its parent responds.
    EXPECT_TRUE(PointerDriver::Click("Canvas/Ok"));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(backClicks, 0);

    okButton->SetInteractable(false);
    // Still true: the pointer does reach the button, which takes the click without calling its
    // listener. The full-screen button behind it must not get the click instead.
    EXPECT_TRUE(PointerDriver::Click("Canvas/Ok"));
    ok->AddComponent<CanvasGroup>();
    // The button itself is switched on again, so only the canvas group can be what stops the next
    // click.
    okButton->SetInteractable(true);
    ok->GetComponent<CanvasGroup>()->SetInteractable(false);
    EXPECT_TRUE(PointerDriver::Click("Canvas/Ok"));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(backClicks, 0);

    PointerDriver::ClickAt({900, 900});
    EXPECT_EQ(backClicks, 1);
}

// A screen of the immediate-mode GUI over everything, as an advertisement's video is, with its skip button.
class Curtain : public GuiBehaviour {
public:
    void OnGUI() override {
        Gui::Box({0.0f, 0.0f, 1080.0f, 1920.0f}, "video");
        Gui::Button({950.0f, 20.0f, 110.0f, 40.0f}, "skip");
    }
};

TEST_F(PointerEventsTest, ThePressesOnTheImmediateModeGuiDoNotReachTheCanvasesBelow) {
    const int width = Screen::Width();
    const int height = Screen::Height();
    Screen::SetSize(1080, 1920);
    Canvas* canvas = MakeCanvas("Canvas", 0);
    int clicks = 0;
    // One button in the middle, one under the skip button (GUI y runs down from the top).
    for (const glm::vec2 low : {glm::vec2{100, 100}, glm::vec2{950, 1850}}) {
        Image* button = MakeImage("Button", canvas, low, {110, 40});
        button->GetGameObject()->AddComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
    }
    GameObject* curtain = GameObject::Create("Curtain");
    curtain->AddComponent<Curtain>();
    Engine::RunFrames(1);
    for (const glm::vec2 at : {glm::vec2{150, 120}, glm::vec2{1000, 1870}}) {
        PointerDriver::ClickAt(at);
        EXPECT_EQ(HitName(at), "nothing");
    }
    EXPECT_EQ(clicks, 0);

    // Gone, it covers nothing from the next pass on.
    curtain->SetActive(false);
    Engine::RunFrames(1);
    PointerDriver::ClickAt({150, 120});
    PointerDriver::ClickAt({1000, 1870});
    EXPECT_EQ(clicks, 2);
    Screen::SetSize(width, height);
}

TEST_F(PointerEventsTest, ClickingByPathFailsForHiddenOrCoveredElements) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    Image* ok = MakeImage("Ok", canvas, {100, 100}, {200, 80});
    int clicks = 0;
    ok->GetGameObject()->AddComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
    Canvas* overlay = MakeCanvas("Overlay", 1);
    Image* cover = MakeImage("Cover", overlay, {0, 0}, {1080, 1920});

    LogCapture log;
    // The cover has no button of its own, but it is hit first, and that is enough to make the
    // click fail.
    EXPECT_FALSE(PointerDriver::Click("Canvas/Ok"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PointerDriver: Ok is not what the pointer hits at its centre"));
    // With the cover gone as well, the inactive target is the only reason left for the second
    // failure.
    cover->GetGameObject()->SetActive(false);
    ok->GetGameObject()->SetActive(false);
    EXPECT_FALSE(PointerDriver::Click("Canvas/Ok"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PointerDriver: no active object at Canvas/Ok"));
    EXPECT_EQ(clicks, 0);

    ok->GetGameObject()->SetActive(true);
    EXPECT_TRUE(PointerDriver::Click("Canvas/Ok"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, AScrollViewTakesDragsFromItsRowsAndClipsThem) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    // A 300 x 200 viewport at (100, 100) over a column of ten 50-high rows, each a button.
    Image* viewport = MakeImage("List", canvas, {100, 100}, {300, 200});
    viewport->GetGameObject()->AddComponent<RectMask2D>();
    auto* scroll = viewport->GetGameObject()->AddComponent<ScrollRect>();
    scroll->bHorizontal = false;
    GameObject* content = MakeBox("Content", viewport->GetRectTransform(), {0, 0}, {300, 0});
    RectTransform* contentRect = content->GetRectTransform();
    // Anchors and pivot on the viewport's top edge give the content the viewport's width and let
    // it grow downwards from the top.
    contentRect->SetAnchorMin({0, 1});
    contentRect->SetAnchorMax({1, 1});
    contentRect->SetPivot({0.5f, 1});
    contentRect->SetSizeDelta({0, 0});
    contentRect->SetAnchoredPosition({0, 0});
    content->AddComponent<VerticalLayoutGroup>()->bChildControlWidth = true;
    content->AddComponent<ContentSizeFitter>()->m_VerticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll->m_Content = contentRect;
    std::vector<int> pressed;
    for (int i = 0; i < 10; ++i) {
        Image* row = MakeImage("Row" + std::to_string(i), contentRect, {0, 0}, {10, 50});
        // The index is captured by value because the listener runs long after the loop variable
        // has changed.
        row->GetGameObject()->AddComponent<Button>()->OnClick().AddListener([&pressed, i] { pressed.push_back(i); });
    }
    std::vector<float> positions;
    scroll->OnValueChanged().AddListener([&](glm::vec2 position) { positions.push_back(position.y); });
    // Until this pass the content has no height and the rows are 10 wide, so clicks at x = 200
    // would miss them.
    UISystem::UpdateLayouts();
    // Ten rows make 500, hung from the viewport's top at 300, so the lower edge is at -200. A
    // normalized y of 1 means scrolled to the top.
    EXPECT_EQ(contentRect->WorldRect(), (Rect{100, -200, 300, 500}));
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 1.0f);

    // Row 4 lies below the viewport: clipped away, the click lands on nothing.
    EXPECT_EQ(HitName({200, 70}), "nothing");
    PointerDriver::ClickAt({200, 280});
    EXPECT_EQ(pressed, (std::vector<int>{0}));

    // Dragging a row up scrolls the content, presses nothing, and stops at the end.
    PointerDriver::DragAt({200, 120}, {200, 270});
    // The drag starts on row 3, which moves along and is still under the pointer at the release.
    // Only the drag keeps that from being a press.
    EXPECT_EQ(pressed.size(), 1u);
    // The content follows the full 150 of the drag, from -200 to -50, which brings row 6 to
    // 100..150.
    EXPECT_EQ(contentRect->WorldRect().Y, -50.0f);
    EXPECT_EQ(HitName({200, 120}), "Row6");
    PointerDriver::DragAt({200, 120}, {200, 1000});
    // The drag of 880 is cut short where the content's lower edge meets the viewport's at 100, and
    // there the normalized y is 0.
    EXPECT_EQ(contentRect->WorldRect().Y, 100.0f);
    EXPECT_FLOAT_EQ(positions.back(), 0.0f);
    EventSystem::Scroll({200, 200}, {0, 1});
    EXPECT_EQ(contentRect->WorldRect().Y, 70.0f);
    // One scroll step moved the content down by 30, so its top is at 570 and row 7 spans 170 to
    // 220.
    EXPECT_EQ(HitName({200, 200}), "Row7");
}

} // namespace
} // namespace rb::engine::test
