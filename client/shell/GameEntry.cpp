#include "shell/GameEntry.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/objectpool/ObjectPoolComponent.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "lua/LuaComponent.h"
#include "shell/CrashReporter.h"
#include "shell/DeploymentSettings.h"
#include "ui/ConnectionLostBox.h"
#include "ui/UIMsgBox.h"

namespace rb {

std::function<void()> GameEntry::LoadStartScene = [] {
    engine::SceneManager::LoadSceneAsync(0, engine::LoadSceneMode::Single);
};

GameEntry::GameEntry() = default;
GameEntry::GameEntry(const GameEntry& other) : Behaviour(other), initCamera(other.initCamera) {}
GameEntry::~GameEntry() = default;

void GameEntry::Awake() {
    s_Current = this;
    CrashReporter::Init(DeploymentSettings::Get(CrashReporter::AppIdSetting, ""), false, true);
    InitCamera = initCamera;
    m_QuitCallback = engine::Application::AddQuitCallback([] {
        if (Setting != nullptr) {
            Setting->Save();
        }
    });
}

void GameEntry::Start() {
    InitBuiltinComponents();
    m_ConnectionLostBox = std::make_unique<ConnectionLostBox>();
}

void GameEntry::OnDestroy() {
    engine::Application::RemoveQuitCallback(m_QuitCallback);
    // A replaced entry (Restart) has nothing left to do; a newer one may already be in charge.
    if (s_Current != this) {
        return;
    }
    s_Current = nullptr;
    m_ConnectionLostBox.reset();
    // The framework's components go with this scene, in no set order. Shut the framework down while they all
    // still exist, so a procedure that leaves then clears up through live components, and nothing keeps
    // pointing at them afterwards.
    if (Base != nullptr) {
        Base->ShutdownFramework();
    }
    ClearProperties();
}

void GameEntry::InitBuiltinComponents() {
    using framework::FrameworkRegistry;
    // In the order of the entry's table. The framework has no configuration, data-node, data-table, debugger,
    // download, state-machine or file-system component, and nothing in the client asks for them: Config,
    // DataNode, DataTable, Debugger, Download, Fsm and File stay empty.
    Base = FrameworkRegistry::Get<framework::BaseComponent>();
    Entity = FrameworkRegistry::Get<framework::EntityComponent>();
    Event = FrameworkRegistry::Get<framework::EventComponent>();
    Localization = FrameworkRegistry::Get<framework::LocalizationComponent>();
    Network = FrameworkRegistry::Get<framework::NetworkComponent>();
    ObjectPool = FrameworkRegistry::Get<framework::ObjectPoolComponent>();
    Procedure = FrameworkRegistry::Get<framework::ProcedureComponent>();
    Resource = FrameworkRegistry::Get<framework::ResourceComponent>();
    Scene = FrameworkRegistry::Get<framework::SceneComponent>();
    Setting = FrameworkRegistry::Get<framework::SettingComponent>();
    Sound = FrameworkRegistry::Get<framework::SoundComponent>();
    UI = FrameworkRegistry::Get<framework::UIComponent>();
    WebRequest = FrameworkRegistry::Get<framework::WebRequestComponent>();
    Lua = FrameworkRegistry::Get<LuaComponent>();
    MsgBox = engine::Object::FindObjectOfType<UIMsgBox>(true);
}

void GameEntry::Restart() {
    if (DropPlayerData) {
        DropPlayerData();
    }
    // The new scene's store reads the file again; what was set since the last save (the ad cooldown time)
    // would otherwise be lost, and a restart would reset it.
    if (Setting != nullptr) {
        Setting->Save();
    }
    if (Base != nullptr) {
        Base->ShutdownFramework();
    }
    framework::FrameworkRegistry::Clear();
    // The old scene's components go with it; until the new entry's first frame nothing may reach them.
    ClearProperties();
    s_Current = nullptr;
    LoadStartScene();
}

void GameEntry::ClearProperties() {
    Base = nullptr;
    Config = nullptr;
    DataNode = nullptr;
    DataTable = nullptr;
    Debugger = nullptr;
    Download = nullptr;
    Entity = nullptr;
    Event = nullptr;
    Fsm = nullptr;
    Localization = nullptr;
    Network = nullptr;
    ObjectPool = nullptr;
    Procedure = nullptr;
    Resource = nullptr;
    Scene = nullptr;
    Setting = nullptr;
    Sound = nullptr;
    UI = nullptr;
    WebRequest = nullptr;
    File = nullptr;
    Lua = nullptr;
    MsgBox = nullptr;
    InitCamera = nullptr;
}

std::string GameEntry::GetRawString(const std::string& key) {
    return Localization != nullptr ? Localization->GetRawString(key) : std::string();
}

std::string GameEntry::GetString(const std::string& key) {
    return Localization != nullptr ? Localization->GetString(key) : key;
}

} // namespace rb
