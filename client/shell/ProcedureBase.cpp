/*
 * Gives procedures shared steps for checking load flags, clearing the running scenes and moving to
 * login. It reaches the framework through GameEntry's static properties, which may be empty, so
 * each is tested before use.
 */
#include "shell/ProcedureBase.h"

#include <algorithm>

#include "engine/Log.h"
#include "framework/entity/EntityComponent.h"
#include "framework/procedure/ProcedureManager.h"
#include "framework/scene/SceneComponent.h"
#include "framework/sound/SoundComponent.h"
#include "shell/GameEntry.h"

namespace rb {

// An empty map counts as fully loaded, so the flags must be entered before the first check.
bool ProcedureBase::AllLoaded(const std::map<std::string, bool>& loadedFlags) {
    return std::all_of(loadedFlags.begin(), loadedFlags.end(), [](const auto& flag) { return flag.second; });
}

// Sounds and entities, loading ones included, are dealt with before the scenes are unloaded.
void ProcedureBase::UnloadSceneClear() {
    if (GameEntry::Sound != nullptr) {
        GameEntry::Sound->StopAllLoadingSounds();
        GameEntry::Sound->StopAllLoadedSounds();
    }
    if (GameEntry::Entity != nullptr) {
        GameEntry::Entity->HideAllLoadingEntities();
        GameEntry::Entity->HideAllLoadedEntities();
    }
    if (GameEntry::Scene != nullptr) {
        for (const std::string& sceneAssetName : GameEntry::Scene->GetLoadedSceneAssetNames()) {
            GameEntry::Scene->UnloadScene(sceneAssetName);
        }
    }
}

void ProcedureBase::ChangeToLogin(framework::ProcedureManager& procedureOwner) {
    if (LoginProcedure) {
        procedureOwner.ChangeProcedure(*LoginProcedure);
    } else if (!m_bNoLoginLogged) {
        // Logged once per procedure object, however often the change is tried.
        engine::Log::Error("no login procedure to change to");
        m_bNoLoginLogged = true;
    }
}

} // namespace rb
