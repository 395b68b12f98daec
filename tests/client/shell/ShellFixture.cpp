#include "ShellFixture.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkComponents.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "shell/ProcedureConfig.h"
#include "shell/ShellComponents.h"
#include "shell/StageWebRequestAgentHelperCustom.h"
#include "shell/XmlLocalizationHelper.h"

namespace rb::test {

void LoginStandIn::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    ++Entered;
}

void ShellFixture::SetUp() {
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    m_DataFolder =
        std::filesystem::temp_directory_path() / ("rb-shell-" + std::to_string(::getpid()) + "-" +
                                                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_DataFolder);
    engine::Application::SetPersistentDataPath(m_DataFolder.string());
    framework::RegisterFrameworkComponents();
    RegisterShellComponents();
    framework::ProcedureComponent::RegisterType<LoginStandIn>("ProcedureLogin");
    ProcedureConfig::SetNextProcedure<LoginStandIn>();
    LoginStandIn::Entered = 0;
}

void ShellFixture::TearDown() {
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    GameEntry::DropPlayerData = nullptr;
    ProcedureConfig::NextProcedure.reset();
    engine::Application::ResetForTests();
    std::filesystem::remove_all(m_DataFolder);
}

void ShellFixture::BuildStartScene(framework::ResourceMode mode, const std::string& entrance, bool editorMode) {
    m_Mode = mode;
    m_Entrance = entrance;
    m_EditorMode = editorMode;
    engine::GameObject* framework = engine::GameObject::Create("Framework");
    auto* base = framework->AddComponent<framework::BaseComponent>();
    base->m_EditorResourceMode = editorMode;
    framework->AddComponent<framework::EventComponent>();
    auto* localization = framework->AddComponent<framework::LocalizationComponent>();
    localization->m_LocalizationHelperTypeName = XmlLocalizationHelper::TypeName;
    auto* procedure = framework->AddComponent<framework::ProcedureComponent>();
    procedure->m_AvailableProcedureTypeNames = {"ProcedureInit", "ProcedureConfig", "ProcedureUpdateResource",
                                                "ProcedureLogin"};
    procedure->m_EntranceProcedureTypeName = entrance;
    auto* resource = framework->AddComponent<framework::ResourceComponent>();
    resource->m_ResourceMode = mode;
    framework->AddComponent<framework::SettingComponent>();
    framework->AddComponent<framework::SoundComponent>();
    auto* web = framework->AddComponent<framework::WebRequestComponent>();
    web->m_WebRequestAgentHelperTypeName = StageWebRequestAgentHelperCustom::TypeName;
    engine::GameObject::Create("GameEntry")->AddComponent<GameEntry>();
}

void ShellFixture::LoadLauncher() {
    ASSERT_TRUE(engine::SceneManager::LoadScene(0).IsValid());
}

bool ShellFixture::RunUntilStarted() {
    return engine::Engine::RunUntil(
        [] { return GameEntry::Procedure != nullptr && GameEntry::Procedure->CurrentProcedure() != nullptr; }, 1.0);
}

} // namespace rb::test
