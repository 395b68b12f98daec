#include "diag/DiagnosticsScene.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/scene/SceneComponent.h"
#include "shell/GameEntry.h"

namespace rb {

void DiagnosticsScene::Attach() {
    // Straight through the engine: the game procedure answers every scene the framework loads by entering the
    // cell again.
    engine::Engine::AddHook(engine::FramePhase::AfterLate, [] {
        const bool bGame = GameEntry::Scene != nullptr && GameEntry::Scene->SceneIsLoaded(GameSceneAsset);
        const engine::Scene aids = engine::SceneManager::GetSceneByPath(SceneAsset);
        if (bGame && !aids.IsValid()) {
            engine::SceneManager::LoadScene(SceneAsset, engine::LoadSceneMode::Additive);
        } else if (!bGame && aids.IsLoaded()) {
            engine::SceneManager::UnloadSceneAsync(aids);
        }
    });
}

} // namespace rb
