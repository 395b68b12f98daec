#include "FxTestSupport.h"

#include "engine/input/Gui.h"
#include "engine/input/GuiBehaviour.h"
#include "engine/input/Input.h"

#include <vector>

using namespace rb::engine;

namespace {

using InputGuiTest = rb::engine::testing::FxScreenTest;

// Samples the input state every frame.
class KeyWatcher : public Behaviour {
public:
    struct Seen {
        bool bHeld, bDown, bUp;
    };
    void Update() override {
        Frames.push_back({Input::GetKey(KeyCode::M), Input::GetKeyDown(KeyCode::M), Input::GetKeyUp(KeyCode::M)});
    }
    std::vector<Seen> Frames;
};

class Panel : public GuiBehaviour {
public:
    void OnGUI() override {
        Gui::Label({300.0f, 25.0f, 200.0f, 20.0f}, "Clouds Density:");
        if (Gui::Button({30.0f, 30.0f, 20.0f, 20.0f}, "1")) {
            ++Clicks;
        }
        Density = Gui::HorizontalSlider({300.0f, 45.0f, 130.0f, 20.0f}, Density, 0.5f, 1.5f);
    }
    int Clicks = 0;
    float Density = 1.0f;
};

// GUI rectangles count from the top left; the pointer from the bottom left.
glm::vec2 Pointer(float guiX, float guiY) {
    return {guiX, 600.0f - guiY};
}

TEST_F(InputGuiTest, KeyEdgesShowInExactlyTheFrameAfterTheyWereFed) {
    auto* watcher = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
    Input::SetKey(KeyCode::M, true);
    Engine::RunFrames(2);
    Input::SetKey(KeyCode::M, false);
    Engine::Frame();
    // Pressed and released before one frame: both edges in that frame, not held.
    Input::SetKey(KeyCode::M, true);
    Input::SetKey(KeyCode::M, false);
    Engine::RunFrames(2);
    ASSERT_EQ(watcher->Frames.size(), 5u);
    const bool expected[5][3] = {
        {true, true, false}, {true, false, false}, {false, false, true}, {false, true, true}, {false, false, false}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(watcher->Frames[i].bHeld, expected[i][0]) << i;
        EXPECT_EQ(watcher->Frames[i].bDown, expected[i][1]) << i;
        EXPECT_EQ(watcher->Frames[i].bUp, expected[i][2]) << i;
    }

    // A front-end pumping its events from an input hook feeds the frame that is starting.
    bool pump = true;
    Engine::AddHook(FramePhase::Input, [&] {
        if (pump) {
            Input::SetKey(KeyCode::M, true);
            pump = false;
        }
    });
    Engine::Frame();
    ASSERT_EQ(watcher->Frames.size(), 6u);
    EXPECT_TRUE(watcher->Frames[5].bDown);

    Input::SetKey(KeyCode::A, true);
    Engine::Reset(std::make_shared<ManualClock>(0.05));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST_F(InputGuiTest, GuiButtonAnswersAClickOnItOnceAndRecordsItsCommands) {
    auto* panel = GameObject::Create("Panel")->AddComponent<Panel>();
    Engine::Frame();
    ASSERT_EQ(Gui::Commands().size(), 3u);
    EXPECT_EQ(Gui::Commands()[0].Type, GuiCommand::Kind::Label);
    EXPECT_EQ(Gui::Commands()[0].Text, "Clouds Density:");
    EXPECT_EQ(Gui::Commands()[1].Type, GuiCommand::Kind::Button);
    EXPECT_EQ(Gui::Commands()[2].Type, GuiCommand::Kind::Slider);
    EXPECT_FLOAT_EQ(Gui::Commands()[2].Value, 1.0f);

    Input::Click(Pointer(40.0f, 40.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(panel->Clicks, 1);

    // Pressed on the button, released beside it: no click.
    Input::SetMousePosition(Pointer(40.0f, 40.0f));
    Input::SetMouseButton(0, true);
    Engine::Frame();
    EXPECT_TRUE(Gui::Commands()[1].bPressed);
    Input::SetMousePosition(Pointer(100.0f, 40.0f));
    Input::SetMouseButton(0, false);
    Engine::Frame();
    // A click elsewhere does nothing either.
    Input::Click(Pointer(10.0f, 10.0f));
    Engine::Frame();
    EXPECT_EQ(panel->Clicks, 1);

    // Dragging on the slider moves its value with the pointer; inactive objects draw nothing.
    Input::SetMousePosition(Pointer(310.0f, 50.0f));
    Input::SetMouseButton(0, true);
    Engine::Frame();
    Input::SetMousePosition(Pointer(365.0f, 50.0f));
    Engine::Frame();
    EXPECT_FLOAT_EQ(panel->Density, 1.0f);
    Input::SetMousePosition(Pointer(500.0f, 50.0f));
    Engine::Frame();
    EXPECT_FLOAT_EQ(panel->Density, 1.5f);
    Input::SetMouseButton(0, false);
    panel->GetGameObject()->SetActive(false);
    Engine::Frame();
    EXPECT_TRUE(Gui::Commands().empty());
}

} // namespace
