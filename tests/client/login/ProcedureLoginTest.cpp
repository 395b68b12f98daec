#include "LoginTestFixture.h"

#include <algorithm>
#include <regex>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/webrequest/WebRequestEvents.h"
#include "login/PlayerData.h"
#include "login/ProcedureLogin.h"
#include "login/UISetNamePanel.h"
#include "login/VersionInfo.h"
#include "rpcMsg.pb.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "ui/UGuiForm.h"
#include "ui/UIMsgBox.h"

using namespace rb;
using rb::engine::LogCapture;
using rb::engine::LogLevel;

namespace {

using LoginProcedureTest = rb::test::LoginTestFixture;

// A login answer that succeeds: Result is 0 and LobbyAddr is a numeric address with a port, so the
// procedure gets as far as creating its channel.
const char* const kLoggedIn = R"({"UID": 42, "Token": "tok", "LobbyAddr": "127.0.0.1:1", "Result": 0})";

TEST(UserIdentifierTest, IsTheUpperCaseSha256OfTheDeviceAndStable) {
    engine::Application::SetDeviceUniqueIdentifier("abc");
    // The SHA-256 of "abc" is a published test vector, so this pins both the algorithm and the
    // upper-case hex form.
    EXPECT_EQ(ProcedureLogin::UserIdentifier(), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");

    // A device without an identifier of its own gets a random one, kept across starts.
    const auto folder = std::filesystem::temp_directory_path() / ("rb-uid-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::Application::ResetForTests();
    engine::Application::SetPersistentDataPath(folder.string());
    const std::string first = ProcedureLogin::UserIdentifier();
    // The reset stands for a restart of the program. The data folder is the link between the two
    // starts, so equal identifiers show that the random one was kept there.
    engine::Application::ResetForTests();
    engine::Application::SetPersistentDataPath(folder.string());
    EXPECT_EQ(ProcedureLogin::UserIdentifier(), first);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{64}"))) << first;
    engine::Application::ResetForTests();
    std::filesystem::remove_all(folder);
}

TEST(VersionInfoTest, TheLoginAddressIsThatOfTheExactVersion) {
    // "1.2.0" only begins like the game version and is passed over. Of the two entries that match
    // exactly, the first one counts, which gives b:2.
    engine::Resources::SetOverride("VersionInfo", R"({"GameVersion": "1.2", "ServerAddress": "s",
        "AllowVers": [{"Ver": "1.2.0", "Login": "a:1"}, {"Ver": "1.2", "Login": "b:2"}, {"Ver": "1.2", "Login": "c:3"}]})");
    // The version data is held in one shared instance. Without the reset, one loaded earlier could
    // answer instead of the override just set.
    ConfigData::VersionInfo::Reset();
    EXPECT_EQ(ConfigData::VersionInfo::Instance().GetLoginAddress(), "b:2");
    EXPECT_EQ(ConfigData::VersionInfo::Instance().ServerAddress, "s");

    engine::Resources::SetOverride("VersionInfo",
                                   R"({"GameVersion": "V1", "AllowVers": [{"Ver": "v1", "Login": "a:1"}]})");
    ConfigData::VersionInfo::Reset();
    // The comparison minds upper and lower case: "V1" does not match "v1", so there is no login
    // address at all.
    EXPECT_EQ(ConfigData::VersionInfo::Instance().GetLoginAddress(), std::nullopt);
    engine::Resources::ClearOverrides();
    // This comes after the overrides are cleared, so that later tests do not meet the version data
    // made up here.
    ConfigData::VersionInfo::Reset();
}

TEST_F(LoginProcedureTest, ServerInfoThenLoginWithTheWholeBodyInItsOrder) {
    engine::Application::SetDeviceUniqueIdentifier("abc");
    AnswerLogin(200, kLoggedIn);
    EnterLogin();
    // The request count alone is not enough: the service notes a request when it arrives, before
    // the client has read the reply. The token shows that the login answer has been taken in.
    ASSERT_TRUE(RunUntil([&] { return RequestCount() == 2 && !PlayerData::Instance()->Login.Token.empty(); }));
    const auto requests = m_Service.Requests();
    EXPECT_EQ(requests[0], (std::pair<std::string, std::string>{"/srvinfo", R"({"Version":"1.0.0"})"}));
    EXPECT_EQ(requests[1].first, "/login");
    // The body is compared as text, not as parsed JSON, so the order of the members and the
    // explicit nulls are part of what is checked.
    EXPECT_EQ(requests[1].second, R"({"User":"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",)"
                                  R"("Password":"qwbnek319284","Token":null,"Channel":null,"ClientVer":"1.0.0",)"
                                  R"("Data":null})");
    EXPECT_EQ(m_Service.ContentType(1), "application/json");
    const LoginData& login = PlayerData::Instance()->Login;
    EXPECT_EQ(login.UID, 42u);
    EXPECT_EQ(login.Token, "tok");
    EXPECT_EQ(login.LobbyAddr, "127.0.0.1:1");
    EXPECT_NE(Login().mainChannel, nullptr);

    // The password is a deployment setting.
    DeploymentSettings::Set(ProcedureLogin::PasswordSetting, "another");
    EnterLogin();
    // The stub keeps its list over all entries and each login adds two requests. The second
    // login's body is therefore at index 3, and the third one's at index 5.
    ASSERT_TRUE(RunUntil([&] { return RequestCount() == 4; }));
    EXPECT_NE(m_Service.Requests()[3].second.find(R"("Password":"another")"), std::string::npos);

    // A password that is no UTF-8 still makes a body (and the service says no), not an exception.
    DeploymentSettings::Set(ProcedureLogin::PasswordSetting, "pa\xffss");
    EnterLogin();
    ASSERT_TRUE(RunUntil([&] { return RequestCount() == 6; }));
    // The byte 0xFF can never occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF
    // BD, and the characters around it stay as they were.
    EXPECT_NE(m_Service.Requests()[5].second.find("\"Password\":\"pa\xEF\xBF\xBDss\""), std::string::npos);
}

// Whatever the service answers that cannot be used, the player gets the login-failure box and its restart: never
// a screen that waits for ever, and never a channel to an address the answer did not give.
TEST_F(LoginProcedureTest, AnAnswerThatCannotBeUsedIsAFailedLoginWithItsRestart) {
    struct Case {
        const char* Name;
        int SrvInfoStatus; // 0: the stub's own address with Error 0
        std::string SrvInfo;
        int LoginStatus;
        std::string LoginBody;
        const char* Logged; // an error line
        std::size_t Requests;
    };
    const std::string overCap(1024 * 1024 + 1, ' ');
    const Case cases[] = {
        {"server info error", 200, R"({"Error": 3})", 200, kLoggedIn, "3", 1},
        {"server info not JSON", 200, "<html>", 200, kLoggedIn, "srvinfo: the response is not a JSON object", 1},
        {"server info Login of the wrong kind", 200, R"({"Error": 0, "Login": 7})", 200, kLoggedIn,
         "srvinfo: Login has the wrong kind of value", 1},
        {"server info Login with a path", 200, R"({"Error": 0, "Login": "127.0.0.1:1/steal?"})", 200, kLoggedIn,
         "srvinfo: Login is not a host:port address: 127.0.0.1:1/steal?", 1},
        {"server info Login with a user", 200, R"({"Error": 0, "Login": "me@127.0.0.1:1"})", 200, kLoggedIn,
         "srvinfo: Login is not a host:port address: me@127.0.0.1:1", 1},
        {"server info without Login", 200, R"({"Error": 0})", 200, kLoggedIn,
         "srvinfo: Login is not a host:port address: ", 1},
        {"server info Error of the wrong kind", 200, R"({"Error": "0"})", 200, kLoggedIn,
         "srvinfo: Error has the wrong kind of value", 1},
        {"login not JSON", 0, "", 200, "Result=0", "login: the response is not a JSON object", 2},
        {"login a JSON array", 0, "", 200, "[0]", "login: the response is not a JSON object", 2},
        {"login truncated", 0, "", 200, R"({"UID": 42, "Token": "t)", "login: the response is not a JSON object", 2},
        {"login client error", 0, "", 403, "", "HTTP/1.1 403 Forbidden", 2},
        {"login server error", 0, "", 502, "", "HTTP/1.1 502 Bad Gateway", 2},
        {"login body over the cap", 0, "", 200, R"({"Result": 0})" + overCap, "Response body over 1048576 bytes.", 2},
        {"UID of the wrong kind", 0, "", 200, R"({"Result": 0, "UID": "x", "LobbyAddr": "127.0.0.1:1"})",
         "login: UID has the wrong kind of value", 2},
        {"UID below zero", 0, "", 200, R"({"Result": 0, "UID": -1, "LobbyAddr": "127.0.0.1:1"})",
         "login: UID has the wrong kind of value", 2},
        {"UID not whole", 0, "", 200, R"({"Result": 0, "UID": 4.5, "LobbyAddr": "127.0.0.1:1"})",
         "login: UID has the wrong kind of value", 2},
        {"Result beyond an int", 0, "", 200, R"({"Result": 4294967296, "LobbyAddr": "127.0.0.1:1"})",
         "login: Result has the wrong kind of value", 2},
        {"Token of the wrong kind", 0, "", 200, R"({"Result": 0, "Token": {}, "LobbyAddr": "127.0.0.1:1"})",
         "login: Token has the wrong kind of value", 2},
        {"Result of the wrong kind", 0, "", 200, R"({"Result": "0", "LobbyAddr": "127.0.0.1:1"})",
         "login: Result has the wrong kind of value", 2},
        {"DownloadUrl of the wrong kind", 0, "", 200, R"({"Result": 1, "DownloadUrl": 5})",
         "login: DownloadUrl has the wrong kind of value", 2},
        {"LobbyAddr without a colon", 0, "", 200,
         R"({"Result": 0, "UID": 42, "Token": "tok", "LobbyAddr": "127.0.0.1"})", "error ip address 127.0.0.1", 2},
        {"LobbyAddr with two colons", 0, "", 200, R"({"Result": 0, "UID": 42, "Token": "tok", "LobbyAddr": "1:2:3"})",
         "error ip address 1:2:3", 2},
        {"LobbyAddr a host name", 0, "", 200,
         R"({"Result": 0, "UID": 42, "Token": "tok", "LobbyAddr": "localhost:9000"})",
         "error ip address localhost:9000", 2},
        {"LobbyAddr port out of range", 0, "", 200,
         R"({"Result": 0, "UID": 42, "Token": "tok", "LobbyAddr": "127.0.0.1:70000"})",
         "error ip address 127.0.0.1:70000", 2},
        {"LobbyAddr missing", 0, "", 200, R"({"Result": 0, "UID": 42, "Token": "tok"})", "error ip address ", 2},
        {"UID missing", 0, "", 200, R"({"Result": 0, "Token": "tok", "LobbyAddr": "127.0.0.1:1"})",
         "login: the answer has no UID", 2},
        {"UID zero", 0, "", 200, R"({"Result": 0, "UID": 0, "Token": "tok", "LobbyAddr": "127.0.0.1:1"})",
         "login: the answer has no UID", 2},
        {"Token missing", 0, "", 200, R"({"Result": 0, "UID": 42, "LobbyAddr": "127.0.0.1:1"})",
         "login: the answer has no Token", 2},
        {"Token empty", 0, "", 200, R"({"Result": 0, "UID": 42, "Token": "", "LobbyAddr": "127.0.0.1:1"})",
         "login: the answer has no Token", 2},
        {"LobbyAddr with control bytes", 0, "", 200,
         R"({"Result": 0, "UID": 42, "Token": "tok", "LobbyAddr": "\u001b[2J\n"})", "error ip address \\x1b[2J\\x0a",
         2},
    };
    const auto loadStartScene = GameEntry::LoadStartScene;
    int restarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AnswerLogin(c.LoginStatus, c.LoginBody);
        if (c.SrvInfoStatus != 0) {
            m_Service.Answer("/srvinfo", c.SrvInfoStatus, c.SrvInfo);
        }
        const std::size_t before = RequestCount();
        LogCapture log;
        GameEntry::LoadStartScene = [&] {
            ++restarts;
            Wire();
        };
        EnterLogin();
        ASSERT_TRUE(RunUntil([] { return BoxShows("登入游戏失败,尝试重新连接..."); }));
        engine::Engine::RunFrames(5);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.Logged));
        EXPECT_EQ(RequestCount() - before, c.Requests);
        EXPECT_EQ(Login().mainChannel, nullptr);
        EXPECT_FALSE(m_Network.HasNetworkChannel("main"));
        EXPECT_TRUE(GameEntry::MsgBox->IsCloseBtnShown());
        const int restartsBefore = restarts;
        GameEntry::MsgBox->OnClickOkBtn();
        GameEntry::LoadStartScene = loadStartScene;
        EXPECT_EQ(restarts, restartsBefore + 1);
        EXPECT_EQ(PlayerData::Instance(), nullptr);
        // The box stays until the new scene replaces it; this test keeps the scene.
        GameEntry::MsgBox->OnClickClose();
    }
}

TEST_F(LoginProcedureTest, TheNewVersionBoxOpensOnlyWebAddresses) {
    // DownloadUrl is pasted into a JSON string, so \" in a row arrives as a plain quote character.
    // Opened lists what the OK button must hand on.
    struct Case {
        const char* DownloadUrl;
        std::vector<std::string> Opened;
    };
    // Quotes and blanks around an address are stripped: the first row arrives in quotes and the
    // third between spaces, and both open the bare address. The file and javascript schemes open
    // nothing, and neither does an empty text.
    const Case cases[] = {
        {R"(\"https://example.org/get\")", {"https://example.org/get"}},
        {R"(  \" http://example.org/a b\"  )", {}}, // a space inside is no address
        {R"( http://example.org/x )", {"http://example.org/x"}},
        {"file:///etc/passwd", {}},
        {"javascript:alert(1)", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DownloadUrl);
        // Opened addresses pile up in the fixture, so the list must start empty for each case.
        m_OpenedUrls.clear();
        AnswerLogin(200, std::string(R"({"Result": 1, "DownloadUrl": ")") + c.DownloadUrl + "\"}");
        EnterLogin();
        ASSERT_TRUE(RunUntil([] { return BoxShows("游戏有新的版本"); }));
        EXPECT_TRUE(GameEntry::MsgBox->IsCloseBtnShown());
        GameEntry::MsgBox->OnClickOkBtn();
        EXPECT_EQ(m_OpenedUrls, c.Opened);
        EXPECT_TRUE(GameEntry::MsgBox->IsShow()); // the box stays
        EXPECT_EQ(Login().mainChannel, nullptr);
        // A box left open would satisfy the wait of the next case at once, before its own answer
        // had arrived.
        GameEntry::MsgBox->OnClickClose();
    }
}

TEST_F(LoginProcedureTest, WebEventsOfOtherRequestsChangeNothing) {
    m_Service.Answer("/srvinfo", 200, R"({"Error": 3})"); // the login stops after this, with its box
    LogCapture log;
    EnterLogin();
    ASSERT_TRUE(RunUntil([&] { return log.Contains(LogLevel::Error, "3"); }));
    // With the failure box closed, a box seen at the end can only have come from the events fired
    // below.
    GameEntry::MsgBox->OnClickClose();
    // Bodies that, taken for either request, would ask for a login or show the new-version box.
    auto success = std::make_shared<framework::WebRequestSuccessEventArgs>();
    // Answers are told apart by their serial id, and this one belongs to neither request of the
    // procedure.
    success->SerialId = 999;
    const std::string body = R"({"Result": 1, "Error": 0, "Login": ")" + m_Service.Address() + R"("})";
    success->WebResponseBytes.assign(body.begin(), body.end());
    auto failure = std::make_shared<framework::WebRequestFailureEventArgs>();
    failure->SerialId = 999;
    failure->ErrorMessage = "elsewhere";
    m_Events.Fire(nullptr, success);
    m_Events.Fire(nullptr, failure);
    engine::Engine::RunFrames(5);
    // That no request comes can only be shown by waiting for one. The result is ignored because
    // the count is checked on the next line.
    RunUntil([&] { return RequestCount() > 1; }, 0.3);
    EXPECT_EQ(RequestCount(), 1u);
    EXPECT_FALSE(GameEntry::MsgBox->IsShow());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "elsewhere"));
    // Still 0, so no login request was even started.
    EXPECT_EQ(Login().loginReqSerialId, 0);
}

TEST_F(LoginProcedureTest, LobbyReadyFirstStillWaitsForTheName) {
    EnterLogin();
    // The time message marks the lobby as ready, but without player data it is not known whether a
    // name is needed, so the panel stays away.
    Deliver(ptm::Cmd_SrvTimeRes, std::make_shared<ptm::SrvTimeRes>());
    EXPECT_TRUE(Login().bLoginSuccessed);
    EXPECT_FALSE(PanelShown());
    // An empty name in the player data is what opens the naming panel.
    DeliverPlayerData("");
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(PlayerData::Instance()->EntityId, 77u);
    EXPECT_EQ(PlayerData::Instance()->EntityDBID, 5u);
    EXPECT_EQ(Panel().errorLab->GetText(), "");
    EXPECT_FALSE(InGame());

    // Refusals keep the panel, with the text of the reason; an unknown code reads as a length error.
    LogCapture log;
    const std::pair<int, const char*> refusals[] = {
        {ptm::NameAlreadyExist, "该名字已经被占用，请重新输入"},
        {ptm::ErrorNameLen, "需要2~6个字符，请重新输入"},
        {99, "需要2~6个字符，请重新输入"},
    };
    for (const auto& [err, text] : refusals) {
        DeliverSetNameResp(err, "");
        EXPECT_EQ(Panel().errorLab->GetText(), text) << err;
        EXPECT_TRUE(PanelShown());
        EXPECT_FALSE(InGame());
    }
    // A known code is logged by its name and an unknown one by its number.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NameAlreadyExist"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "99"));

    // Code 0 accepts the name, and the one stored is that of the reply. The lobby was ready
    // already, so the game is entered at once.
    DeliverSetNameResp(0, "棋手");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(PlayerData::Instance()->Propertys.Name, "棋手");
    EXPECT_TRUE(InGame());
}

TEST_F(LoginProcedureTest, ANamedPlayerNeverSeesThePanel) {
    EnterLogin();
    DeliverPlayerData("棋手");
    // The opposite order to the test before: the name is settled first, and the game waits for the
    // time message.
    EXPECT_TRUE(Login().bSetName);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(InGame()); // the lobby is not ready yet
    Deliver(ptm::Cmd_SrvTimeRes, std::make_shared<ptm::SrvTimeRes>());
    EXPECT_TRUE(InGame());
    EXPECT_FALSE(PanelShown());
}

TEST_F(LoginProcedureTest, ThePanelSendsANonEmptyNameAndLocalisesItsTexts) {
    // Registered before the panel opens, so that the panel finds the text when it fills in its
    // title.
    m_Localization.AddRawString("UISetNamePanel.Title", "起个名字");
    EnterLogin();
    DeliverPlayerData("");
    const auto titles = Panel().GetGameObject()->GetComponentsInChildren<engine::Text>(true);
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](auto* t) { return t->GetText() == "起个名字"; }));
    // No form has opened yet, so the panel itself loads the main font its texts are drawn with.
    ASSERT_NE(UGuiForm::MainFont(), nullptr);
    // all_of also holds for an empty list; the title found above shows that there are texts to
    // check.
    EXPECT_TRUE(
        std::all_of(titles.begin(), titles.end(), [](auto* t) { return t->GetFont() == UGuiForm::MainFont(); }));

    // Empty: nothing is asked (with no channel any request would be an error).
    LogCapture log;
    Panel().nameField->SetText("");
    Panel().confirmBtn->Press();
    // The capture began after the panel was up, so any line at all would have come from this
    // press.
    EXPECT_TRUE(log.Lines().empty());
    // A name is asked for; with no channel the request fails loudly, which shows the button did ask.
    Panel().nameField->SetText("棋手");
    Panel().confirmBtn->Press();
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(LoginProcedureTest, AMissingVersionResourceStopsTheLogin) {
    engine::Resources::ClearOverrides();
    LogCapture log;
    const std::string root = engine::Application::AssetRoot();
    // With the overrides gone and the asset root moved to the test's own folder, the version
    // resource can be found in neither place. The reset below drops an instance that was loaded
    // before.
    engine::Application::SetAssetRoot(m_Folder.string());
    ConfigData::VersionInfo::Reset();
    EnterLogin();
    // Put back before the frames run, so the failed lookup has to happen while the procedure is
    // being entered.
    engine::Application::SetAssetRoot(root);
    engine::Engine::RunFrames(5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "缺少 BuildInfo 文件"));
    // The login ends before its first step: nothing reached the service, and no serial id was
    // handed out for the server info.
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_EQ(Login().srvInfoReqSerialId, 0);
}

} // namespace
