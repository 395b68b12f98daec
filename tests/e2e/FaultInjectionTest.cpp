/*
 * Starts the development server with one fault switched on and checks what the player sees of it.
 * Each test sets the fault in the settings before StartServer, starts the client and runs frames
 * until a box, panel or procedure appears. Broken connections must end in a box whose OK leads
 * back in, while a mere delay must show no box.
 */
#include "LoginFixture.h"

#include "login/ProcedureLogin.h"
#include "shell/GameEntry.h"
#include "ui/UIMsgBox.h"
#include "world/ProcedureGame.h"

#include <chrono>

using namespace rb;

namespace {

class FaultE2E : public rb::test::LoginFixture {
protected:
    // The client is still alive after the box: its OK starts over and logs in again.
    static void ExpectTheBoxRestartsTheClient() {
        ASSERT_NE(GameEntry::MsgBox, nullptr);
        GameEntry::MsgBox->OnClickOkBtn();
        // Either the naming panel or the game counts as being back, so the check holds whether or
        // not the server kept a name before the connection broke.
        EXPECT_TRUE(RunUntil([] { return PanelShown() || InProcedure<ProcedureGame>(); }));
    }
};

TEST_F(FaultE2E, AConnectionDroppedAtTheNamingAnswerShowsTheConnectionLostBox) {
    auto settings = Settings();
    settings.Faults.DropMessage = "SetNameResp";
    StartServer(settings);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }));
    EnterName("棋手");
    ASSERT_TRUE(RunUntil([] { return BoxShows("网络连接已断开，请重新登录。"); }));
    EXPECT_FALSE(InProcedure<ProcedureGame>());
    ExpectTheBoxRestartsTheClient();
}

TEST_F(FaultE2E, AFrameCutHalfWayShowsTheConnectionLostBox) {
    auto settings = Settings();
    settings.Faults.CutMessage = "SrvTimeRes";
    StartServer(settings);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return BoxShows("网络连接已断开，请重新登录。"); }));
    EXPECT_FALSE(InProcedure<ProcedureGame>());
    ExpectTheBoxRestartsTheClient();
}

TEST_F(FaultE2E, AnInjectedLoginStatusShowsTheLoginFailureBox) {
    auto settings = Settings();
    settings.Faults.LoginStatus = 503;
    StartServer(settings);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return BoxShows("登入游戏失败,尝试重新连接..."); }));
    // The failure leaves the client in the login procedure, with a close button offered beside the
    // retry.
    EXPECT_TRUE(InProcedure<ProcedureLogin>());
    EXPECT_TRUE(GameEntry::MsgBox->IsCloseBtnShown());
}

TEST_F(FaultE2E, ADelayedGatewayOnlySlowsTheGame) {
    constexpr int kDelayMs = 300;
    auto settings = Settings();
    settings.Faults.DelayMs = kDelayMs;
    StartServer(settings);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }));
    // Timing starts before the name is sent, so the wait includes the delayed answer; only a lower
    // bound is checked because frames and polling add their own time.
    const auto named = std::chrono::steady_clock::now();
    EnterName("棋手");
    ASSERT_TRUE(RunUntil([] { return InProcedure<ProcedureGame>(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - named, std::chrono::milliseconds(kDelayMs));
    EXPECT_FALSE(GameEntry::MsgBox != nullptr && GameEntry::MsgBox->IsShow()) << "no box: only slower";
}

} // namespace
