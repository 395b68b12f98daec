#include "shell/GameEntry.h"

#include "engine/Log.h"

namespace rb {

void GameEntry::Restart() {
    if (!RestartHook) {
        engine::Log::Error("GameEntry.Restart: nothing to restart");
        return;
    }
    RestartHook();
}

std::string GameEntry::GetRawString(const std::string& key) {
    if (!RawStringHook) {
        engine::Log::Warning("GameEntry: no dictionary for key " + key);
        return key;
    }
    return RawStringHook(key);
}

} // namespace rb
