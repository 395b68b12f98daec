/*
 * Plays the login from the first screen to the game, and each way it can fail, against a real
 * server in the same process. The tests share one pattern: settings and device id are put in
 * place, StartServer and StartClient run, and RunUntil polls for the panel, a box or the next
 * procedure. Restarts happen inside a test, with the server's database kept, so a returning player
 * can be told from a new one by the database id. The last test needs neither server nor client.
 */
#include "LoginFixture.h"

#include <asio.hpp>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "framework/network/NetworkComponent.h"
#include "login/PlayerData.h"
#include "login/ProcedureLogin.h"
#include "login/UISetNamePanel.h"
#include "login/VersionInfo.h"
#include "shell/DeploymentSettings.h"
#include "shell/ProcedureInit.h"
#include "ui/UIMsgBox.h"
#include "world/ProcedureGame.h"

using namespace rb;

namespace {

using LoginE2E = rb::test::LoginFixture;

// Looks the panel up at each call, so after a restart it reads the new one. A panel must exist.
std::string ErrorText() {
    return UISetNamePanel::Instance()->errorLab->GetText();
}

TEST_F(LoginE2E, NewDeviceNamesItselfAndTheSameDeviceLaterSkipsThePanel) {
    StartServer();
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); })) << "no naming panel for a new device";
    EXPECT_TRUE(InProcedure<ProcedureLogin>());
    EXPECT_EQ(Panel()->errorLab->GetText(), "");
    // The gateway's port was picked by the system, so the client can only have learned this
    // address from the server.
    EXPECT_EQ(PlayerData::Instance()->Login.LobbyAddr, m_Server->GatewayAddress());

    // Seven characters, one over the limit. The two of the next name take six bytes in UTF-8 and
    // pass, so both ends of the range count characters.
    EnterName("一二三四五六七");
    ASSERT_TRUE(RunUntil([] { return !ErrorText().empty(); }));
    EXPECT_EQ(ErrorText(), "需要2~6个字符，请重新输入");
    EXPECT_TRUE(PanelShown());

    EnterName("棋手");
    ASSERT_TRUE(RunUntil([] { return InProcedure<ProcedureGame>(); }));
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(PlayerData::Instance()->Propertys.Name, "棋手");
    const std::uint64_t dbid = PlayerData::Instance()->EntityDBID;
    EXPECT_NE(dbid, 0u);

    // The same device again: the stored name answers, the panel never opens.
    GameEntry::Restart();
    // Checked before any frame runs: the restart itself drops the old player data, so what is read
    // below comes from the second login.
    EXPECT_EQ(PlayerData::Instance(), nullptr);
    bool bPanelSeen = false;
    ASSERT_TRUE(RunUntil([&] {
        // Remembered across polls, because a panel that opened briefly would be gone again by the
        // time the game is reached.
        bPanelSeen = bPanelSeen || PanelShown();
        return InProcedure<ProcedureGame>();
    }));
    EXPECT_FALSE(bPanelSeen);
    EXPECT_EQ(PlayerData::Instance()->Propertys.Name, "棋手");
    EXPECT_EQ(PlayerData::Instance()->EntityDBID, dbid);
}

TEST_F(LoginE2E, ANameTakenByAnotherPlayerIsRefused) {
    StartServer();
    // The first device takes the name.
    engine::Application::SetDeviceUniqueIdentifier("device-one");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }));
    EnterName("棋手");
    ASSERT_TRUE(RunUntil([] { return InProcedure<ProcedureGame>(); }));

    // A second device wants it too.
    engine::Application::SetDeviceUniqueIdentifier("device-two");
    // The restart makes the client log in anew, now under the second device id; the server keeps
    // running and still knows the first name.
    GameEntry::Restart();
    ASSERT_TRUE(RunUntil([] { return PanelShown() && InProcedure<ProcedureLogin>(); }));
    EnterName("棋手");
    ASSERT_TRUE(RunUntil([] { return !ErrorText().empty(); }));
    EXPECT_EQ(ErrorText(), "该名字已经被占用，请重新输入");
    EXPECT_TRUE(InProcedure<ProcedureLogin>());
    // The refusal leaves the same panel usable, so another name goes through without a restart.
    EnterName("新手");
    ASSERT_TRUE(RunUntil([] { return InProcedure<ProcedureGame>(); }));
}

TEST_F(LoginE2E, AFailingServerInfoRequestFallsBackToPort8088OfTheLoginHost) {
    // A loopback address of its own, so port 8088 is free whatever else runs on this machine.
    auto settings = Settings();
    settings.Host = "127.0.0." + std::to_string(2 + ::getpid() % 200);
    settings.LoginPort = 8088;
    StartServer(settings);
    DeploymentSettings::Set(ProcedureLogin::SrvAddrSetting, settings.Host);
    // Has to follow StartServer, which writes the working login address into the same resource.
    SetVersionInfo("1.0.0", "127.0.0.1:1"); // nothing listens there
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }));
    EXPECT_EQ(PlayerData::Instance()->Login.LobbyAddr, m_Server->GatewayAddress());
}

TEST_F(LoginE2E, AnUnservedVersionIsToldToUpdate) {
    auto settings = Settings();
    // StartServer gives the client version 1.0.0, which this list leaves out.
    settings.Versions = {"2.0.0"};
    // The quotes are part of the setting; the address opened below comes without them.
    settings.DownloadUrl = "\"https://example.org/ringboard.apk\"";
    StartServer(settings);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return BoxShows("游戏有新的版本"); }));
    EXPECT_TRUE(GameEntry::MsgBox->IsCloseBtnShown());
    GameEntry::MsgBox->OnClickOkBtn();
    EXPECT_EQ(m_OpenedUrls, std::vector<std::string>{"https://example.org/ringboard.apk"});
    EXPECT_TRUE(BoxShows("游戏有新的版本")); // it stays
    EXPECT_TRUE(InProcedure<ProcedureLogin>());
    // Without this channel there is no gateway connection: the login ended at the version check.
    EXPECT_EQ(GameEntry::Network->GetNetworkChannel("main"), nullptr);
}

TEST_F(LoginE2E, AFailingLoginOffersARestart) {
    StartServer();
    DeploymentSettings::Set(ProcedureLogin::PasswordSetting, "not-the-one");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return BoxShows("登入游戏失败,尝试重新连接..."); }));
    EXPECT_TRUE(GameEntry::MsgBox->IsCloseBtnShown());
    auto* oldProcedure = GameEntry::Procedure;

    // The right password must be back before OK is pressed, since the press restarts the client
    // and the new login uses it.
    DeploymentSettings::Set(ProcedureLogin::PasswordSetting, ProcedureLogin::DefaultPassword);
    GameEntry::MsgBox->OnClickOkBtn();
    EXPECT_EQ(oldProcedure->CurrentProcedure(), nullptr); // the old framework is gone
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }));   // and the new one logs in
}

TEST_F(LoginE2E, AGatewayRefusingTheConnectionShowsTheConnectionLostBox) {
    // A port that was free a moment ago and that nobody listens on now.
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    const int closedPort = probe.local_endpoint().port();
    probe.close();
    auto settings = Settings();
    // Only the gateway address handed to the client is dead. The login service works, so the
    // failure comes at the connection after it.
    settings.LobbyAddr = "127.0.0.1:" + std::to_string(closedPort);
    StartServer(settings);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return BoxShows("网络连接已断开，请重新登录。"); }));
    EXPECT_TRUE(InProcedure<ProcedureLogin>());
}

// The server stopping closes the gateway connection cleanly: the player is told, and the box's restart logs in
// again once a server is back, to the same player.
TEST_F(LoginE2E, AStoppedServerShowsTheConnectionLostBoxWhoseOkLogsInAgain) {
    StartServer();
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }));
    EnterName("棋手");
    ASSERT_TRUE(RunUntil([] { return InProcedure<ProcedureGame>(); }));
    const std::uint64_t dbid = PlayerData::Instance()->EntityDBID;

    m_Server->Stop();
    ASSERT_TRUE(RunUntil([] { return BoxShows("网络连接已断开，请重新登录。"); }));
    EXPECT_TRUE(GameEntry::MsgBox->IsCloseBtnShown());

    // Also points the version resource at the new login port, without which the restarted client
    // would look for the old one.
    StartServer(); // the same database, on new ports
    // Capturing starts only now, so warnings about the lost connection do not count against the
    // restart.
    engine::LogCapture log;
    GameEntry::MsgBox->OnClickOkBtn();
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning), std::vector<std::string>{}) << "the restart is no fault";
    EXPECT_EQ(PlayerData::Instance(), nullptr);
    // No name is entered this time: the game is reached only if the server recognises the device.
    ASSERT_TRUE(RunUntil([] { return InProcedure<ProcedureGame>(); }));
    EXPECT_EQ(PlayerData::Instance()->Propertys.Name, "棋手");
    EXPECT_EQ(PlayerData::Instance()->EntityDBID, dbid);
}

} // namespace

namespace {

// Ties the version resource to the server's defaults, so changing the host or port in one place
// alone fails here. The resets keep version info from being carried in from, or on to, another
// test.
TEST(ShippedVersionInfo, LogsInAtTheDevelopmentServersDefaultLoginPort) {
    rb::ConfigData::VersionInfo::Reset();
    const rb::server::ServerSettings defaults;
    EXPECT_EQ(rb::ConfigData::VersionInfo::Instance().GetLoginAddress(),
              defaults.Host + ":" + std::to_string(defaults.LoginPort));
    rb::ConfigData::VersionInfo::Reset();
}

} // namespace
