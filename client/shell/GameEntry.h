#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"

namespace rb::engine {
class Camera;
} // namespace rb::engine

namespace rb::framework {
class BaseComponent;
class ConfigComponent;
class DataNodeComponent;
class DataTableComponent;
class DebuggerComponent;
class DownloadComponent;
class EntityComponent;
class EventComponent;
class FileSystemComponent;
class FsmComponent;
class LocalizationComponent;
class NetworkComponent;
class ObjectPoolComponent;
class ProcedureComponent;
class ResourceComponent;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UIComponent;
class WebRequestComponent;
} // namespace rb::framework

namespace rb {

class ConnectionLostBox;
class LuaComponent;
class UIMsgBox;

// The entry object of the start-up scene and the client's way to the framework: one static property per
// component, filled before the first procedure is entered. A component the framework does not provide
// leaves its property empty.
class GameEntry : public engine::Behaviour {
public:
    inline static framework::BaseComponent* Base = nullptr;
    inline static framework::ConfigComponent* Config = nullptr;
    inline static framework::DataNodeComponent* DataNode = nullptr;
    inline static framework::DataTableComponent* DataTable = nullptr;
    inline static framework::DebuggerComponent* Debugger = nullptr;
    inline static framework::DownloadComponent* Download = nullptr;
    inline static framework::EntityComponent* Entity = nullptr;
    inline static framework::EventComponent* Event = nullptr;
    inline static framework::FsmComponent* Fsm = nullptr;
    inline static framework::LocalizationComponent* Localization = nullptr;
    inline static framework::NetworkComponent* Network = nullptr;
    inline static framework::ObjectPoolComponent* ObjectPool = nullptr;
    inline static framework::ProcedureComponent* Procedure = nullptr;
    inline static framework::ResourceComponent* Resource = nullptr;
    inline static framework::SceneComponent* Scene = nullptr;
    inline static framework::SettingComponent* Setting = nullptr;
    inline static framework::SoundComponent* Sound = nullptr;
    inline static framework::UIComponent* UI = nullptr;
    inline static framework::WebRequestComponent* WebRequest = nullptr;
    inline static framework::FileSystemComponent* File = nullptr;
    inline static LuaComponent* Lua = nullptr;
    // The message box of the loaded scenes.
    inline static UIMsgBox* MsgBox = nullptr;
    // The start-up camera, from the scene's initCamera.
    inline static engine::Camera* InitCamera = nullptr;

    // Set in the scene.
    engine::Camera* initCamera = nullptr;

    GameEntry();
    // Authored fields only: each entry subscribes on its own.
    GameEntry(const GameEntry& other);
    GameEntry& operator=(const GameEntry&) = delete;
    ~GameEntry() override;

    // Crash reporting and the start-up camera.
    void Awake() override;
    // Fills the properties; the framework enters the entrance procedure only the frame after, so every
    // procedure finds them on enter.
    void Start() override;
    // Shuts the framework down while its components still exist, when the start-up scene goes.
    void OnDestroy() override;

    static void InitBuiltinComponents();
    // Every property empty again.
    static void ClearProperties();

    // Starts the client over: player data dropped, framework shut down, registry emptied, scene 0 reloaded
    // in place of every loaded scene.
    static void Restart();
    // Loads build scene 0 in place of every loaded scene, on the next frame: Restart runs inside callbacks of
    // the scene it replaces. Tests that have no start-up scene put their own in.
    static std::function<void()> LoadStartScene;
    // Drops the player data singleton; set by the player data's owner.
    inline static std::function<void()> DropPlayerData;

    // The localised raw string of a dictionary key; empty while no dictionary holds it.
    static std::string GetRawString(const std::string& key);
    // The same for a label the client sets at run time: the key itself when no dictionary holds it, so that a
    // missing text shows what is missing.
    static std::string GetString(const std::string& key);

private:
    // The entry whose scene the properties belong to.
    inline static GameEntry* s_Current = nullptr;
    int m_QuitCallback = 0;
    // Tells the player when the gateway connection is lost, for as long as this entry's framework runs.
    std::unique_ptr<ConnectionLostBox> m_ConnectionLostBox;
};

} // namespace rb
