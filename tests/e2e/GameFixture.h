#pragma once

#include <memory>
#include <string>

#include "LoginFixture.h"
#include "app/PlayLog.h"
#include "server/Clock.h"

namespace rb {
class PlayerEntity;
namespace engine {
class Component;
}
namespace sdl {
class FrontEnd;
}
} // namespace rb

namespace rb::test {

// The client as it ships, played into the game against the development server, with its play log watched and,
// when asked, a front-end that draws the frames (in a window under Xvfb, offscreen elsewhere).
class GameFixture : public LoginFixture {
protected:
    GameFixture();
    ~GameFixture() override;
    void SetUp() override;
    void TearDown() override;

    void OpenFrontEnd();
    // Logs in as a new device, takes the name and runs until the player's pawn stands on the board below the
    // HUD, whose first frame hides its panels.
    void EnterGame(const std::string& device, const std::string& name);
    // As EnterGame, then passes the box that tells the rent earned while away, which comes first.
    void EnterGamePastRentBox(const std::string& device, const std::string& name);
    // The die shows `face` on the player's next throw.
    static void LoadDie(int face);
    // Saves what the front-end draws beside the test, for a person to look at.
    void Screenshot(const std::string& name);

    static PlayerEntity* Pawn();
    static bool Shown(const engine::Component* component);
    // The game scene's own box, where the turn's boxes show.
    static UIMsgBox* Box();
    static bool BoxShown();
    static std::string BoxText();
    static bool BoxSays(const std::string& text);
    static void PressOk();

    bool Logged(const std::string& line) const;
    // The play log so far, a line a line, for a failure's message.
    std::string Lines() const;

    // Where TearDown leaves the play log beside the test, if anywhere.
    std::string m_LogFile;
    // The server's clock, for the tests that hold it.
    std::shared_ptr<server::ManualClock> m_Clock = std::make_shared<server::ManualClock>();
    PlayLog m_Log;
    std::unique_ptr<sdl::FrontEnd> m_FrontEnd;
};

} // namespace rb::test
