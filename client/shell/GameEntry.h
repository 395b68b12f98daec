#pragma once

#include <functional>
#include <string>

namespace rb::framework {
class EventComponent;
class NetworkComponent;
} // namespace rb::framework

namespace rb {

class UIMsgBox;

// The client's way to the framework: one static property per component, filled before the first frame.
class GameEntry {
public:
    inline static framework::EventComponent* Event = nullptr;
    inline static framework::NetworkComponent* Network = nullptr;
    // The message box of the loaded scene.
    inline static UIMsgBox* MsgBox = nullptr;

    // Starts the client over from scene 0.
    static void Restart();
    // What Restart does until the start-up flow can tear itself down and reload.
    inline static std::function<void()> RestartHook;

    // The localised raw string of a dictionary key; the key itself while no dictionary is installed.
    static std::string GetRawString(const std::string& key);
    // The dictionary lookup, installed by the start-up flow once the localisation component exists.
    inline static std::function<std::string(const std::string&)> RawStringHook;
};

} // namespace rb
