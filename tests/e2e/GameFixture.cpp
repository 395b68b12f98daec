/*
 * Drives the real client from login to the board and gives tests ways to wait, press and read.
 * SetUp registers the world components and starts the play log before any client runs; EnterGame
 * then starts the client and passes the naming panel. The static queries return null, false or
 * empty text while their objects do not exist, so RunUntil can poll them from the first frame.
 */
#include "GameFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "baseMsg.pb.h"
#include "board/PlayerEntity.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "sdl/FrontEnd.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "world/WorldComponents.h"

namespace rb::test {

GameFixture::GameFixture() = default;
GameFixture::~GameFixture() = default;

void GameFixture::SetUp() {
    LoginFixture::SetUp();
    RegisterWorldComponents();
    m_Log.Start();
}

void GameFixture::TearDown() {
    if (!m_LogFile.empty()) {
        // Written before the log is stopped and the client is torn down, so a failed test leaves
        // its log too.
        std::ofstream(std::string(RB_E2E_OUTPUT) + "/" + m_LogFile) << Lines();
    }
    m_Log.Stop();
    LoginFixture::TearDown();
    m_FrontEnd.reset();
}

void GameFixture::OpenFrontEnd() {
    sdl::FrontEnd::Options options;
    options.bHeadless = std::getenv("DISPLAY") == nullptr;
    options.bAudio = false;
    m_FrontEnd = std::make_unique<sdl::FrontEnd>(options);
    ASSERT_TRUE(m_FrontEnd->Open());
}

void GameFixture::EnterGame(const std::string& device, const std::string& name) {
    // Set before the client starts, so that its login already uses this device.
    engine::Application::SetDeviceUniqueIdentifier(device);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }, 20.0)) << Lines();
    EnterName(name);
    ASSERT_TRUE(RunUntil([] { return Pawn() != nullptr && Shown(UIGame::Instance()); }, 20.0)) << Lines();
    // The HUD's first frame hides its panels; these frames let that happen before the test looks.
    engine::Engine::RunFrames(2);
}

void GameFixture::EnterGamePastRentBox(const std::string& device, const std::string& name) {
    // A fatal failure inside EnterGame returns only from EnterGame, so this check is what stops
    // here as well.
    ASSERT_NO_FATAL_FAILURE(EnterGame(device, name));
    // The match is exact: a device with rent waiting would show another amount and time out here.
    ASSERT_TRUE(RunUntil([] { return BoxSays("获得房租收入0"); })) << Lines();
    PressOk();
}

void GameFixture::LoadDie(int face) {
    ptm::DebugCmd dice;
    dice.set_cmd("Dice");
    dice.set_val(static_cast<std::uint64_t>(face));
    ClientAPI::Instance().RequestDebugCmd(dice);
}

void GameFixture::Screenshot(const std::string& name) {
    // Lets recent changes be drawn first. OpenFrontEnd must have been called, as m_FrontEnd is
    // null until then.
    engine::Engine::RunFrames(2);
    const std::string path = std::string(RB_E2E_OUTPUT) + "/" + name;
    EXPECT_TRUE(m_FrontEnd->SaveScreenshot(path)) << path;
}

PlayerEntity* GameFixture::Pawn() {
    return PlayerData::Instance() != nullptr ? PlayerData::Instance()->Entity : nullptr;
}

bool GameFixture::Shown(const engine::Component* component) {
    return component != nullptr && component->GetGameObject()->ActiveInHierarchy();
}

UIMsgBox* GameFixture::Box() {
    // Not the box in GameEntry::MsgBox, which the login tests read.
    return MessageBox::Instance() != nullptr ? MessageBox::Instance()->msgBox : nullptr;
}

bool GameFixture::BoxShown() {
    return Box() != nullptr && Box()->IsShow();
}

std::string GameFixture::BoxText() {
    return BoxShown() ? Box()->content->GetText() : std::string();
}

bool GameFixture::BoxSays(const std::string& text) {
    return BoxShown() && Box()->content->GetText() == text;
}

// Through the pointer, as a player presses it: a box drawn under another panel cannot be pressed.
void GameFixture::PressOk() {
    // Box() is used unchecked, so wait for BoxShown or BoxSays first.
    EXPECT_TRUE(engine::PointerDriver::Click(*Box()->okBtn->GetGameObject())) << "the box's OK cannot be pressed";
}

bool GameFixture::Logged(const std::string& line) const {
    // Compares whole lines over the entire log, so a line from an earlier turn matches too.
    return std::find(m_Log.Lines().begin(), m_Log.Lines().end(), line) != m_Log.Lines().end();
}

std::string GameFixture::Lines() const {
    std::string all;
    for (const std::string& line : m_Log.Lines()) {
        all += line + "\n";
    }
    return all;
}

} // namespace rb::test
