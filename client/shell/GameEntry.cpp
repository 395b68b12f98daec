#include "shell/GameEntry.h"

#include <type_traits>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "shell/CrashReporter.h"
#include "shell/DeploymentSettings.h"
#include "ui/UIMsgBox.h"

namespace rb {

namespace {

template <class T>
T* FindFirst() {
    if constexpr (std::is_base_of_v<engine::Component, T>) {
        return engine::Object::FindObjectOfType<T>(true);
    } else {
        return nullptr;
    }
}

} // namespace

void GameEntry::Awake() {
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
    if (Procedure != nullptr && Procedure->CurrentProcedure() == nullptr) {
        Procedure->StartMachine();
    }
}

void GameEntry::OnDestroy() {
    engine::Application::RemoveQuitCallback(m_QuitCallback);
}

void GameEntry::InitBuiltinComponents() {
    using framework::FrameworkRegistry;
    // Config, DataNode, DataTable, Debugger, Download, Fsm, ObjectPool and File are looked up in the same order
    // once the framework provides them; nothing in the client uses them yet.
    Base = FrameworkRegistry::Get<framework::BaseComponent>();
    Event = FrameworkRegistry::Get<framework::EventComponent>();
    Localization = FrameworkRegistry::Get<framework::LocalizationComponent>();
    Network = FrameworkRegistry::Get<framework::NetworkComponent>();
    Procedure = FrameworkRegistry::Get<framework::ProcedureComponent>();
    Resource = FrameworkRegistry::Get<framework::ResourceComponent>();
    Setting = FrameworkRegistry::Get<framework::SettingComponent>();
    Sound = FrameworkRegistry::Get<framework::SoundComponent>();
    WebRequest = FrameworkRegistry::Get<framework::WebRequestComponent>();
    MsgBox = FindFirst<UIMsgBox>();
}

void GameEntry::Restart() {
    if (DropPlayerData) {
        DropPlayerData();
    }
    if (Base != nullptr) {
        Base->ShutdownFramework();
    }
    framework::FrameworkRegistry::Clear();
    // The old scene's components go with it; until the new entry's first frame nothing may reach them.
    ClearProperties();
    if (!LoadStartScene) {
        engine::Log::Error("GameEntry.Restart: no way to load scene 0");
        return;
    }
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

} // namespace rb
