#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Fired queued by the scene component.
struct LoadSceneSuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 120;
    int Id() const override { return EventId; }
    std::string SceneAssetName;
    float Duration = 0.0f;
    std::any UserData;
};

struct LoadSceneFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 121;
    int Id() const override { return EventId; }
    std::string SceneAssetName;
    std::string ErrorMessage;
    std::any UserData;
};

struct LoadSceneUpdateEventArgs : GameEventArgs {
    static constexpr int EventId = 122;
    int Id() const override { return EventId; }
    std::string SceneAssetName;
    float Progress = 0.0f;
    std::any UserData;
};

// A scene's dependency asset has loaded. Scene files carry no separate dependencies yet, so it is not fired.
struct LoadSceneDependencyAssetEventArgs : GameEventArgs {
    static constexpr int EventId = 123;
    int Id() const override { return EventId; }
    std::string SceneAssetName;
    std::string DependencyAssetName;
    int LoadedCount = 0;
    int TotalCount = 0;
    std::any UserData;
};

struct UnloadSceneSuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 124;
    int Id() const override { return EventId; }
    std::string SceneAssetName;
    std::any UserData;
};

struct UnloadSceneFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 125;
    int Id() const override { return EventId; }
    std::string SceneAssetName;
    std::any UserData;
};

} // namespace rb::framework
