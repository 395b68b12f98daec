#include "shell/ProcedureBase.h"

#include "framework/sound/SoundComponent.h"
#include "shell/GameEntry.h"

namespace rb {

void ProcedureBase::UnloadSceneClear() {
    if (GameEntry::Sound != nullptr) {
        GameEntry::Sound->StopAllLoadingSounds();
        GameEntry::Sound->StopAllLoadedSounds();
    }
}

} // namespace rb
