#include "diag/DiagnosticsScene.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"

namespace rb {

void DiagnosticsScene::Attach() {
    engine::Engine::AddHook(engine::FramePhase::AfterLate, [] {
        if (engine::SceneManager::GetSceneByPath(GameSceneAsset).IsLoaded() &&
            !engine::SceneManager::GetSceneByPath(SceneAsset).IsValid()) {
            engine::SceneManager::LoadScene(SceneAsset, engine::LoadSceneMode::Additive);
        }
    });
}

} // namespace rb
