#include "LoginFixture.h"

#include <unistd.h>

#include "ads/AdsComponents.h"
#include "board/BoardComponents.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkComponents.h"
#include "framework/FrameworkRegistry.h"
#include "framework/localization/LocalizationComponent.h"
#include "login/LoginComponents.h"
#include "login/UISetNamePanel.h"
#include "login/VersionInfo.h"
#include "lua/LuaComponents.h"
#include "net/ClientAPI.h"
#include "shell/DeploymentSettings.h"
#include "shell/ProcedureConfig.h"
#include "shell/ShellComponents.h"
#include "ui/GameUIComponents.h"
#include "ui/UIMsgBox.h"

namespace rb::test {

void LoginFixture::SetUp() {
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    // The process id keeps parallel runs apart and the test name keeps tests apart: process 4711
    // running ANameTakenByAnotherPlayerIsRefused gets
    // rb-e2e-4711-ANameTakenByAnotherPlayerIsRefused.
    m_Folder = std::filesystem::temp_directory_path() / ("rb-e2e-" + std::to_string(::getpid()) + "-" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
    engine::Application::SetPersistentDataPath((m_Folder / "client").string());
    // Links are recorded instead of opened, and true tells the caller that opening worked.
    engine::Application::SetUrlOpener([this](const std::string& url) {
        m_OpenedUrls.push_back(url);
        return true;
    });
    framework::RegisterFrameworkComponents();
    RegisterShellComponents();
    RegisterGameUIComponents();
    RegisterLoginComponents();
    RegisterLuaComponents();
    RegisterBoardComponents();
    RegisterAdsComponents();
    ConfigData::VersionInfo::Reset();
    ClientAPI::Reset();
}

void LoginFixture::TearDown() {
    // As the client quits: the procedures leave while the components they reach are still there.
    if (GameEntry::Base != nullptr) {
        GameEntry::Base->ShutdownFramework();
    }
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    ClientAPI::Reset();
    ConfigData::VersionInfo::Reset();
    engine::Resources::ClearOverrides();
    DeploymentSettings::Clear();
    engine::Application::ResetForTests();
    // The server goes before the folder, since its database file lies in there.
    m_Server.reset();
    std::filesystem::remove_all(m_Folder);
}

server::ServerSettings LoginFixture::Settings() {
    server::ServerSettings settings = LoopbackServerSettings();
    // As the client's embedded server: the tests place pawns through debug commands.
    settings.DebugCommands = true;
    return settings;
}

void LoginFixture::StartServer(server::ServerSettings settings, std::shared_ptr<const server::IClock> clock) {
    if (settings.DatabasePath == server::ServerSettings{}.DatabasePath) {
        settings.DatabasePath = (m_Folder / "server.db").string();
    }
    m_Server = StartInProcessServer(settings, std::move(clock));
    ASSERT_TRUE(m_Server->Running());
    SetVersionInfo("1.0.0", m_Server->LoginAddress());
}

void LoginFixture::SetVersionInfo(const std::string& gameVersion, const std::string& loginAddr) {
    // AllowVers lists 1.0.0 whatever gameVersion says. Both arguments are pasted in unescaped, so
    // a quote or backslash would break the JSON.
    engine::Resources::SetOverride("VersionInfo",
                                   R"({"GameVersion": ")" + gameVersion +
                                       R"(", "ServerAddress": "", "AllowVers": [{"Ver": "1.0.0", "Login": ")" +
                                       loginAddr + R"(", "Gateway": "", "Desc": ""}]})");
    ConfigData::VersionInfo::Reset();
}

void LoginFixture::StartClient() {
    ASSERT_TRUE(engine::SceneManager::LoadScene(0).IsValid());
    framework::FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(m_Language);
}

bool LoginFixture::RunUntil(const std::function<bool()>& condition, double seconds) {
    return engine::Engine::RunUntilReal(condition, seconds);
}

bool LoginFixture::BoxShows(const std::string& content) {
    // Each check guards the next, so this can be polled from before the box exists until after a
    // restart.
    return GameEntry::MsgBox != nullptr && GameEntry::MsgBox->IsShow() && GameEntry::MsgBox->content != nullptr &&
           GameEntry::MsgBox->content->GetText() == content;
}

UISetNamePanel* LoginFixture::Panel() {
    return UISetNamePanel::Instance();
}

bool LoginFixture::PanelShown() {
    return Panel() != nullptr && Panel()->rootPanel != nullptr && Panel()->rootPanel->ActiveInHierarchy();
}

void LoginFixture::EnterName(const std::string& name) {
    // The panel must exist here; wait for PanelShown first.
    Panel()->nameField->SetText(name);
    Panel()->confirmBtn->Press();
}

} // namespace rb::test
