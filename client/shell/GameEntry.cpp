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

} // namespace rb
