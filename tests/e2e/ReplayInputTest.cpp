#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ReplayLines.h"
#include "app/ClientApp.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerDriver.h"
#include "login/UISetNamePanel.h"

namespace {

namespace fs = std::filesystem;
using namespace rb;

bool Says(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Frames on the real clock until the condition holds, bounded in wall time since the server is real.
bool RunUntil(const std::function<bool()>& condition, double seconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A press as the front-end makes one: between frames, to the input state and to the UI's event system.
void Press(const engine::GameObject& object) {
    glm::vec2 at{0.0f};
    ASSERT_TRUE(engine::PointerDriver::ScreenPoint(object, at)) << object.Name();
    engine::Input::SetMousePosition(at);
    engine::Input::SetMouseButton(0, true);
    engine::EventSystem::PointerDown(at, 0);
    engine::Engine::Frame();
    engine::Input::SetMouseButton(0, false);
    engine::EventSystem::PointerUp(at, 0);
    engine::Engine::Frame();
}

std::vector<std::string> Comparable(std::vector<std::string> lines) {
    std::erase_if(lines, rb::test::DiffersOnReplay);
    return lines;
}

// A new player names itself with the pointer and the keyboard, then enters the game; the replay presses and
// types the same from the recording, and the server, absent, is answered for by the recorded frames.
TEST(ReplayInputTest, APlayersPressesAndTypingReplayToTheSameNameAndGame) {
    const fs::path folder = fs::temp_directory_path() / ("rb-replay-input-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path recording = folder / "named.rec";

    ClientApp::Options live;
    live.bHeadless = true;
    live.bPrintPlayLog = false;
    live.DataDir = (folder / "data").string();
    live.DeviceId = "replay-input-" + std::to_string(::getpid());
    live.Record = recording.string();
    // Not the default size: the replay below asks for none, and must press where the player pressed.
    live.Width = 400;
    live.Height = 720;
    std::vector<std::string> recorded;
    {
        ClientApp app(live);
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(RunUntil([&] { return Says(app.Log().Lines(), "naming panel shown"); }));
        UISetNamePanel* panel = UISetNamePanel::Instance();
        ASSERT_NE(panel, nullptr);
        Press(*panel->nameField->GetGameObject());
        engine::Input::AddText("录像人");
        engine::EventSystem::TextInput("录像人");
        engine::Engine::Frame();
        Press(*panel->confirmBtn->GetGameObject());
        ASSERT_TRUE(RunUntil([&] { return Says(app.Log().Lines(), "pawn shown Player"); }))
            << ::testing::PrintToString(app.Log().Lines());
        // Between frames, as a closed window quits.
        engine::Application::Quit();
        EXPECT_EQ(app.Run(), 0);
        recorded = app.Log().Lines();
    }
    ASSERT_TRUE(Says(recorded, "naming panel hidden")) << ::testing::PrintToString(recorded);
    // The quit of the live run, the player's data folder and device are the process's; the replay has its own.
    engine::Application::ResetForTests();

    ClientApp::Options played;
    played.bHeadless = true;
    played.bPrintPlayLog = false;
    played.Replay = recording.string();
    ClientApp replay(played);
    ASSERT_TRUE(replay.Start());
    EXPECT_EQ(replay.Run(), 0);
    EXPECT_EQ(Comparable(replay.Log().Lines()), Comparable(recorded));
    replay.Stop();
    fs::remove_all(folder);
}

} // namespace
