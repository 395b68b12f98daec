#pragma once

#include <functional>

namespace rb::framework {
class EventComponent;
class LocalizationComponent;
class NetworkComponent;
} // namespace rb::framework

namespace rb {

class UIMsgBox;

// The client's way to the framework: one static property per component, filled before the first frame.
class GameEntry {
public:
    inline static framework::EventComponent* Event = nullptr;
    inline static framework::LocalizationComponent* Localization = nullptr;
    inline static framework::NetworkComponent* Network = nullptr;
    // The message box of the loaded scene.
    inline static UIMsgBox* MsgBox = nullptr;

    // Starts the client over from scene 0.
    static void Restart();
    // What Restart does until the start-up flow can tear itself down and reload.
    inline static std::function<void()> RestartHook;
};

} // namespace rb
