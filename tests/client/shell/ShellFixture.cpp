/*
 * Sets up and clears the process-wide state that the start-up tests share: the engine, the
 * component registry, the static GameEntry fields and a data folder per test. SetUp registers the
 * component and procedure types, after which a test builds or loads a scene and runs frames until
 * the procedure machine has started. TearDown undoes the static state, and tests that loop over
 * cases call the pair themselves between cases.
 */
#include "ShellFixture.h"

#include <fstream>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkComponents.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/scene/SceneComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "login/LoginComponents.h"
#include "lua/LuaComponents.h"
#include "shell/DeploymentSettings.h"
#include "shell/ProcedureConfig.h"
#include "shell/ShellComponents.h"
#include "shell/StageWebRequestAgentHelperCustom.h"
#include "shell/XmlLocalizationHelper.h"
#include "ui/GameUIComponents.h"

namespace rb::test {

// Lets the base class enter first, then counts. Tests wait on this static counter to learn that
// the flow has reached the login.
void LoginStandIn::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    ++Entered;
}

void ShellFixture::SetUp() {
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    // The process id and the test name keep test processes running side by side out of each
    // other's folders.
    m_DataFolder =
        std::filesystem::temp_directory_path() / ("rb-shell-" + std::to_string(::getpid()) + "-" +
                                                  testing::UnitTest::GetInstance()->current_test_info()->name());
    // A test that calls SetUp again gets the same path, so what the previous case wrote has to go.
    // The folder is not created here; a test that writes into it directly creates it first.
    std::filesystem::remove_all(m_DataFolder);
    engine::Application::SetPersistentDataPath(m_DataFolder.string());
    framework::RegisterFrameworkComponents();
    RegisterShellComponents();
    RegisterGameUIComponents();
    RegisterLoginComponents();
    RegisterLuaComponents();
    framework::ProcedureComponent::RegisterType<LoginStandIn>("ProcedureLogin");
    ProcedureBase::SetLoginProcedure<LoginStandIn>();
    // The counter is static and would otherwise carry over from the previous test.
    LoginStandIn::Entered = 0;
}

void ShellFixture::TearDown() {
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    // A test may have stored a lambda here that refers to its own local variables, which are gone
    // by now.
    GameEntry::DropPlayerData = nullptr;
    ProcedureBase::LoginProcedure.reset();
    DeploymentSettings::Clear();
    engine::Application::ResetForTests();
    std::filesystem::remove_all(m_DataFolder);
}

// Adds the components but runs no frame, so a test can still change their fields before the
// machine starts.
void ShellFixture::BuildStartScene(framework::ResourceMode mode, const std::string& entrance, bool editorMode) {
    m_Mode = mode;
    m_Entrance = entrance;
    m_EditorMode = editorMode;
    engine::GameObject* framework = engine::GameObject::Create("Framework");
    auto* base = framework->AddComponent<framework::BaseComponent>();
    base->m_EditorResourceMode = editorMode;
    framework->AddComponent<framework::EventComponent>();
    framework->AddComponent<framework::EntityComponent>();
    auto* localization = framework->AddComponent<framework::LocalizationComponent>();
    localization->m_LocalizationHelperTypeName = XmlLocalizationHelper::TypeName;
    auto* procedure = framework->AddComponent<framework::ProcedureComponent>();
    procedure->m_AvailableProcedureTypeNames = {"ProcedureInit",        "ProcedureConfig", "ProcedureUpdateResource",
                                                "ProcedureChangeScene", "ProcedureLogin",  "ProcedureLua"};
    // An empty name leaves the machine unstarted, for a test that starts it by hand.
    procedure->m_EntranceProcedureTypeName = entrance;
    auto* resource = framework->AddComponent<framework::ResourceComponent>();
    resource->m_ResourceMode = mode;
    framework->AddComponent<framework::SceneComponent>();
    framework->AddComponent<framework::SettingComponent>();
    framework->AddComponent<framework::SoundComponent>();
    framework->AddComponent<framework::UIComponent>();
    auto* web = framework->AddComponent<framework::WebRequestComponent>();
    web->m_WebRequestAgentHelperTypeName = StageWebRequestAgentHelperCustom::TypeName;
    engine::GameObject::Create("GameEntry")->AddComponent<GameEntry>();
}

void ShellFixture::LoadInitScene() {
    ASSERT_TRUE(engine::SceneManager::LoadScene(0).IsValid());
}

void ShellFixture::WriteUpdatedAsset(const std::string& relativePath, const std::string& text) {
    // The path is relative to the resource component's read-write folder, which stands for
    // "Assets/": "Scenes/New.stage" is then loaded as "Assets/Scenes/New.stage".
    const std::filesystem::path path =
        std::filesystem::path(framework::ResourceComponent::ReadWritePath()) / relativePath;
    // An ofstream does not create missing folders.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // method returns.
    std::ofstream(path, std::ios::binary) << text;
}

bool ShellFixture::RunUntilStarted() {
    // GameEntry::Procedure is tested first because it stays null until the entry's first frame.
    return engine::Engine::RunUntil(
        [] { return GameEntry::Procedure != nullptr && GameEntry::Procedure->CurrentProcedure() != nullptr; }, 1.0);
}

} // namespace rb::test
