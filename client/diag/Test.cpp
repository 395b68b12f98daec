/*
 * Asks the scene component to load the scene when the behaviour starts, or logs an error and loads
 * nothing without one.
 */
#include "diag/Test.h"

#include "engine/Log.h"
#include "framework/scene/SceneComponent.h"
#include "shell/AssetUtility.h"
#include "shell/GameEntry.h"

namespace rb {

void Test::Start() {
    if (GameEntry::Scene == nullptr) {
        engine::Log::Error("Test: no scene component to load Init with");
        return;
    }
    GameEntry::Scene->LoadScene(AssetUtility::GetSceneAsset("Init"));
}

} // namespace rb
