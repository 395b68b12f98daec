#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rb::engine {

class GameObject;

enum class LoadSceneMode {
    Single,   // every loaded scene is unloaded first; the new one becomes the active scene
    Additive, // added beside the loaded scenes
};

// A scene by handle. Cheap to copy; it answers for the scene as long as the scene is known (loading or
// loaded) and reads as invalid once the scene is gone.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : m_Handle(handle) {}

    int Handle() const { return m_Handle; }
    bool IsValid() const;
    bool IsLoaded() const;
    // "Main" for "Assets/Scenes/Main.stage"; empty for the untitled scene objects land in before any load.
    std::string Name() const;
    std::string Path() const;
    // Its place in the build list, or -1.
    int BuildIndex() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    int RootCount() const;

    bool operator==(const Scene&) const = default;

private:
    int m_Handle = 0;
};

// A scene load or unload that completes on a later frame: loads are performed at the start of the next
// frame (before Start), unloads complete at the start of the first frame after their objects were deleted.
class AsyncOperation {
public:
    bool IsDone() const { return m_bDone; }
    // False for a load whose file could not be read, or an unload of a scene that was not loaded.
    bool Succeeded() const { return m_bSucceeded; }
    float Progress() const { return m_bDone ? 1.0f : 0.0f; }
    // The scene loaded or unloaded (valid only while that scene is known).
    Scene GetScene() const { return m_Scene; }
    // Runs once when the operation completes, or at once when it already has.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

private:
    friend class SceneManager;
    void Complete(bool succeeded);

    bool m_bDone = false;
    bool m_bSucceeded = false;
    Scene m_Scene;
    std::vector<std::function<void(AsyncOperation&)>> m_Callbacks;
};

// Scenes are .stage assets. By build index (Assets/Scenes/BuildScenes.json, index 0 the start-up scene) or by
// asset name ("Assets/Scenes/Main.stage", or the bare name of a scene in the build list). Objects created
// outside any load join the active scene; unloading a scene destroys its objects at the end of the frame.
class SceneManager {
public:
    // The build list: Assets/Scenes/BuildScenes.json, {"scenes":[asset names]}.
    static std::vector<std::string> BuildScenes();
    static int SceneCountInBuildSettings();
    // Replaces the build list (tests); an empty list goes back to the file.
    static void SetBuildScenes(std::vector<std::string> assetNames);

    // Loads at once: the objects are live when this returns (Awake and OnEnable done, Start next frame). An
    // invalid scene (logged) when the file cannot be read; nothing is unloaded then.
    static Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene LoadScene(const std::string& assetName, LoadSceneMode mode = LoadSceneMode::Additive);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& assetName,
                                                          LoadSceneMode mode = LoadSceneMode::Additive);
    // By scene, or by name or asset name (the first loaded scene that matches).
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const Scene& scene);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& nameOrAssetName);

    // Loaded scenes in load order.
    static int SceneCount();
    // An asynchronous load or unload waits for a coming frame.
    static bool HasPending();
    static Scene GetSceneAt(int index);
    static std::vector<Scene> LoadedScenes();
    static Scene GetActiveScene();
    static bool SetActiveScene(const Scene& scene);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneByPath(const std::string& assetName);
    static Scene GetSceneByBuildIndex(int buildIndex);

    // The frame loop's scene step (engine only): pending loads and finished unloads complete here.
    static void ProcessPending();
    // Back to one untitled scene (engine reset only).
    static void ResetState();
};

} // namespace rb::engine
