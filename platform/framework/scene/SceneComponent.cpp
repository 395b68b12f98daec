/*
 * Turns scene assets into live objects and tracks them by asset name. LoadScene records the name
 * and user data in m_Loading and asks ResourceComponent for the file; its callback later takes
 * that entry, instantiates the template roots into m_Loaded and fires the events. The caller's
 * user data travels through m_Loading, not through the resource request. UnloadScene and Shutdown
 * destroy the recorded roots, testing each Ref first, since other code may have destroyed some
 * already.
 */
#include "framework/scene/SceneComponent.h"

#include "engine/Log.h"
#include "framework/FrameworkRegistry.h"
#include "framework/TakeLoading.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneEvents.h"

namespace rb::framework {

namespace {

EventComponent* Events() {
    return FrameworkRegistry::Get<EventComponent>();
}

} // namespace

// Logs even without an event component, so the failure leaves a trace either way.
void SceneComponent::FireLoadFailure(const std::string& sceneAssetName, const std::string& error, std::any userData) {
    engine::Log::Warning("Load scene failure, scene asset name '" + sceneAssetName + "', error message '" + error +
                         "'.");
    if (auto* events = Events()) {
        auto e = std::make_shared<LoadSceneFailureEventArgs>();
        e->SceneAssetName = sceneAssetName;
        e->ErrorMessage = error;
        e->UserData = std::move(userData);
        events->Fire(this, e);
    }
}

void SceneComponent::LoadScene(const std::string& sceneAssetName, int priority, std::any userData) {
    // A refused second request leaves the first one running: only its own user data goes into the
    // failure event.
    if (SceneIsLoaded(sceneAssetName) || SceneIsLoading(sceneAssetName)) {
        engine::Log::Error("Scene asset '" + sceneAssetName + "' is already loaded or being loaded.");
        FireLoadFailure(sceneAssetName, "Scene asset is already loaded or being loaded.", std::move(userData));
        return;
    }
    auto* resources = FrameworkRegistry::Get<ResourceComponent>();
    if (!resources) {
        FireLoadFailure(sceneAssetName, "There is no resource component.", std::move(userData));
        return;
    }
    // Recorded before LoadAsset so that SceneIsLoading is true from here on and the callbacks find
    // the entry.
    m_Loading.emplace(sceneAssetName, std::move(userData));
    LoadAssetCallbacks callbacks;
    callbacks.Success = [this](const std::string& assetName, std::shared_ptr<Asset> asset, float duration,
                               const std::any&) {
        std::optional<std::any> taken = TakeLoading(m_Loading, assetName);
        // With no entry to take, as after Shutdown has cleared m_Loading, nothing is instantiated.
        if (!taken) {
            return;
        }
        std::any data = std::move(*taken);
        auto templ = std::dynamic_pointer_cast<TemplateAsset>(asset);
        if (!templ || !templ->Alive()) {
            FireLoadFailure(assetName, "Scene asset is not a scene.", std::move(data));
            return;
        }
        // The entry is created before any root is instantiated, so SceneIsLoaded is already true
        // if code run by Instantiate asks. References into std::map stay valid when other scenes
        // are added.
        std::vector<engine::Ref<engine::GameObject>>& roots = m_Loaded[assetName];
        for (const auto& root : templ->Roots) {
            roots.emplace_back(engine::Object::Instantiate(root.Get()));
        }
        // The templates are not needed once the scene is live.
        for (const auto& root : templ->Roots) {
            engine::Object::Destroy(root.Get());
        }
        // The cached template has given up its objects, so its entry is dropped and the next load
        // of this scene builds fresh ones.
        if (auto* resources = FrameworkRegistry::Get<ResourceComponent>()) {
            resources->UnloadAsset(assetName);
        }
        if (auto* events = Events()) {
            auto update = std::make_shared<LoadSceneUpdateEventArgs>();
            update->SceneAssetName = assetName;
            update->Progress = 1.0f;
            // Copied here because the success event below takes the original by move.
            update->UserData = data;
            events->Fire(this, update);
            auto e = std::make_shared<LoadSceneSuccessEventArgs>();
            e->SceneAssetName = assetName;
            e->Duration = duration;
            e->UserData = std::move(data);
            events->Fire(this, e);
        }
    };
    callbacks.Failure = [this](const std::string& assetName, LoadResourceStatus status, const std::string& error,
                               const std::any&) {
        if (std::optional<std::any> data = TakeLoading(m_Loading, assetName)) {
            // Gives text such as "Status 'NotExist': Can not find asset 'Assets/a.stage'."
            FireLoadFailure(assetName, std::string("Status '") + LoadResourceStatusName(status) + "': " + error,
                            std::move(*data));
        }
    };
    resources->LoadAsset(sceneAssetName, std::move(callbacks), {}, priority);
}

void SceneComponent::UnloadScene(const std::string& sceneAssetName, std::any userData) {
    auto found = m_Loaded.find(sceneAssetName);
    // A scene still loading is not in m_Loaded, so it ends here in the failure event and its load
    // continues.
    if (found == m_Loaded.end()) {
        engine::Log::Error("Scene asset '" + sceneAssetName + "' is not loaded.");
        if (auto* events = Events()) {
            auto e = std::make_shared<UnloadSceneFailureEventArgs>();
            e->SceneAssetName = sceneAssetName;
            e->UserData = std::move(userData);
            events->Fire(this, e);
        }
        return;
    }
    for (const auto& root : found->second) {
        if (root) {
            engine::Object::Destroy(root.Get());
        }
    }
    // Erased before the event is fired, so listeners see the scene as unloaded.
    m_Loaded.erase(found);
    if (auto* events = Events()) {
        auto e = std::make_shared<UnloadSceneSuccessEventArgs>();
        e->SceneAssetName = sceneAssetName;
        e->UserData = std::move(userData);
        events->Fire(this, e);
    }
}

std::vector<std::string> SceneComponent::GetLoadedSceneAssetNames() const {
    std::vector<std::string> names;
    for (const auto& [name, roots] : m_Loaded) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> SceneComponent::GetLoadingSceneAssetNames() const {
    std::vector<std::string> names;
    for (const auto& [name, data] : m_Loading) {
        names.push_back(name);
    }
    return names;
}

// Skips roots that are gone; an unknown or still loading name gives an empty list.
std::vector<engine::GameObject*> SceneComponent::GetSceneRoots(const std::string& sceneAssetName) const {
    std::vector<engine::GameObject*> roots;
    auto found = m_Loaded.find(sceneAssetName);
    if (found != m_Loaded.end()) {
        for (const auto& root : found->second) {
            if (root) {
                roots.push_back(root.Get());
            }
        }
    }
    return roots;
}

// Fires no events: loads under way are forgotten and live roots are destroyed without an unload
// report.
void SceneComponent::Shutdown() {
    m_Loading.clear();
    for (const auto& [name, roots] : m_Loaded) {
        for (const auto& root : roots) {
            if (root) {
                engine::Object::Destroy(root.Get());
            }
        }
    }
    m_Loaded.clear();
}

} // namespace rb::framework
