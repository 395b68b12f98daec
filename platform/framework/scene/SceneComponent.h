#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "framework/FrameworkComponent.h"

namespace rb::framework {

// Scene assets (.stage) loaded beside the start-up scene: the file is loaded as templates through the resource
// component and its top-level objects are instantiated; unloading destroys them. Outcomes are events
// (120-125).
class SceneComponent : public FrameworkComponent {
public:
    SceneComponent() = default;
    ~SceneComponent() override = default;

    // Refused (logged, failure event) while that scene is loaded, loading or unloading.
    void LoadScene(const std::string& sceneAssetName, int priority = 0, std::any userData = {});
    void UnloadScene(const std::string& sceneAssetName, std::any userData = {});

    bool SceneIsLoaded(const std::string& sceneAssetName) const { return m_Loaded.count(sceneAssetName) != 0; }
    bool SceneIsLoading(const std::string& sceneAssetName) const { return m_Loading.count(sceneAssetName) != 0; }
    // Unloading is done within the call, so no scene is ever part-way through it.
    bool SceneIsUnloading(const std::string&) const { return false; }
    std::vector<std::string> GetLoadedSceneAssetNames() const;
    std::vector<std::string> GetLoadingSceneAssetNames() const;
    // The top-level objects of a loaded scene.
    std::vector<engine::GameObject*> GetSceneRoots(const std::string& sceneAssetName) const;

    void Shutdown() override;

private:
    void FireLoadFailure(const std::string& sceneAssetName, const std::string& error, std::any userData);

    std::map<std::string, std::any> m_Loading;
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> m_Loaded;
};

} // namespace rb::framework
