#pragma once

#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Fired queued by the scene component.
struct LoadSceneSuccessEventArgs : GameEventArgsWithUserData<120> {
    std::string SceneAssetName;
    float Duration = 0.0f;
};

struct LoadSceneFailureEventArgs : GameEventArgsWithUserData<121> {
    std::string SceneAssetName;
    std::string ErrorMessage;
};

struct LoadSceneUpdateEventArgs : GameEventArgsWithUserData<122> {
    std::string SceneAssetName;
    float Progress = 0.0f;
};

// A scene's dependency asset has loaded. Scene files carry no separate dependencies yet, so it is not fired.
struct LoadSceneDependencyAssetEventArgs : GameEventArgsWithUserData<123> {
    std::string SceneAssetName;
    std::string DependencyAssetName;
    int LoadedCount = 0;
    int TotalCount = 0;
};

struct UnloadSceneSuccessEventArgs : GameEventArgsWithUserData<124> {
    std::string SceneAssetName;
};

struct UnloadSceneFailureEventArgs : GameEventArgsWithUserData<125> {
    std::string SceneAssetName;
};

} // namespace rb::framework
