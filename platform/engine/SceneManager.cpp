/*
 * Keeps the list of loaded scenes and carries out loads and unloads, either at once or through a
 * queue that ProcessPending works off. Names and build indices are first resolved to an asset
 * path, with an empty path standing for failure; LoadPath then reads the asset, drops old scenes
 * if asked, registers a record and makes the built objects live. A Scene is only a handle looked
 * up in the shared state on each query, so it turns invalid as soon as its record is erased. The
 * active scene's handle is held by World, and the code here keeps it in step with the records.
 */
#include "engine/SceneManager.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"
#include "engine/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace rb::engine {

namespace {

constexpr const char* kBuildList = "Assets/Scenes/BuildScenes.json";

// Name and BuildIndex are worked out from Path once, in AddRecord, so a later change of the build
// list does not alter scenes already loaded.
struct SceneRecord {
    int Handle;
    std::string Path;
    std::string Name;
    int BuildIndex;
};

struct PendingOp {
    std::shared_ptr<AsyncOperation> Operation;
    bool bLoad;
    std::string Path;
    LoadSceneMode Mode;
    // Unloads complete once a destruction step has run after the request.
    int DestroyStep;
    // Set at request time: for a load, whether a path was resolved; for an unload, whether the
    // scene was known.
    bool bSucceeded;
    int Handle;
};

struct SceneState {
    std::vector<SceneRecord> Scenes;
    std::vector<PendingOp> Pending;
    int NextHandle = 2;
    std::vector<std::string> BuildOverride;
    std::string CachedRoot;
    std::vector<std::string> CachedBuild;
};

SceneState& State() {
    // Handle 1 is the untitled scene, as after a reset.
    static SceneState state{{{1, "", "", -1}}, {}, 2, {}, {}, {}};
    return state;
}

// The pointer leads into the Scenes vector, so use it before any record is added or erased.
const SceneRecord* FindRecord(int handle) {
    const auto& scenes = State().Scenes;
    auto it = std::find_if(scenes.begin(), scenes.end(), [&](const SceneRecord& r) { return r.Handle == handle; });
    return it != scenes.end() ? &*it : nullptr;
}

// "Assets/Scenes/Main.stage" gives "Main".
std::string StemOf(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// Gives the first position if a path is listed twice, and -1 if it is not listed.
int BuildIndexOf(const std::string& path) {
    const auto scenes = SceneManager::BuildScenes();
    auto it = std::find(scenes.begin(), scenes.end(), path);
    return it != scenes.end() ? static_cast<int>(it - scenes.begin()) : -1;
}

// A full asset name as it is; a bare name through the build list.
std::string ResolvePath(const std::string& nameOrPath) {
    // A full asset name is not checked against the build list, so a scene outside it can be loaded
    // too; its BuildIndex is then -1.
    if (nameOrPath.rfind("Assets/", 0) == 0) {
        return nameOrPath;
    }
    for (const std::string& path : SceneManager::BuildScenes()) {
        if (StemOf(path) == nameOrPath) {
            return path;
        }
    }
    Log::Error("SceneManager: no scene named " + nameOrPath);
    return {};
}

// An index out of range is logged and answered with an empty path, which the load functions take
// as failure without logging again.
std::string PathOfIndex(int buildIndex) {
    const auto scenes = SceneManager::BuildScenes();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
        Log::Error("SceneManager: build index " + std::to_string(buildIndex) + " out of range (" +
                   std::to_string(scenes.size()) + " scenes)");
        return {};
    }
    return scenes[static_cast<std::size_t>(buildIndex)];
}

// Handles count upward and are not reused until ResetState, so a stale Scene does not come to mean
// a newer one. An empty path makes the untitled scene, without consulting the build list.
int AddRecord(const std::string& path) {
    auto& state = State();
    const int handle = state.NextHandle++;
    state.Scenes.push_back(
        {handle, path, path.empty() ? std::string() : StemOf(path), path.empty() ? -1 : BuildIndexOf(path)});
    return handle;
}

// Forgets the scene and destroys its objects at the end of the frame. With `keepHome`, objects created
// afterwards still have a scene to join.
void DropScene(int handle, bool keepHome) {
    // Destroying the roots is enough, as each takes its subtree along. They are only marked here,
    // while the record below goes at once.
    for (GameObject* root : Scene(handle).GetRootGameObjects()) {
        Object::Destroy(root);
    }
    auto& state = State();
    std::erase_if(state.Scenes, [&](const SceneRecord& r) { return r.Handle == handle; });
    auto& world = World::Get();
    if (world.ActiveScene() == handle && keepHome) {
        // The oldest remaining scene takes over, or a fresh untitled one if none is left.
        world.SetActiveScene(state.Scenes.empty() ? AddRecord("") : state.Scenes.front().Handle);
    }
}

Scene LoadPath(const std::string& path, LoadSceneMode mode) {
    if (path.empty()) {
        return {};
    }
    // Read before anything is dropped, so a failed load leaves the current scenes as they were.
    auto document = StageLoader::ReadAsset(path);
    if (!document) {
        Log::Error("SceneManager: cannot load " + path);
        return {};
    }
    auto& world = World::Get();
    if (mode == LoadSceneMode::Single) {
        // The handles are copied first because DropScene erases from the list being walked.
        std::vector<int> handles;
        for (const SceneRecord& record : State().Scenes) {
            handles.push_back(record.Handle);
        }
        for (int handle : handles) {
            // No substitute active scene is needed here, since the new scene becomes active just
            // below.
            DropScene(handle, false);
        }
    }
    // The record must exist before MakeLive, so that code run by the new objects can already find
    // their scene.
    const int handle = AddRecord(path);
    // Objects the new scene's Awake creates belong to it when it replaces the others.
    if (mode == LoadSceneMode::Single || FindRecord(world.ActiveScene()) == nullptr) {
        world.SetActiveScene(handle);
    }
    world.MakeLive(StageLoader::Build(*document, path), handle);
    return Scene(handle);
}

// Nothing is read yet. An empty path is still queued, so the caller gets an operation that
// completes as failed instead of a null pointer.
std::shared_ptr<AsyncOperation> QueueLoad(const std::string& path, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    State().Pending.push_back({operation, true, path, mode, 0, !path.empty(), 0});
    return operation;
}

// Handle 0 is a scene that was never found (already logged by name).
std::shared_ptr<AsyncOperation> QueueUnload(int handle) {
    auto operation = std::make_shared<AsyncOperation>();
    const bool known = FindRecord(handle) != nullptr;
    if (known) {
        // The scene is dropped at request time, so it reads as invalid well before the operation
        // completes.
        DropScene(handle, true);
    } else if (handle != 0) {
        Log::Error("SceneManager: scene " + std::to_string(handle) + " is not loaded");
    }
    // Stores the current destruction count: requested at step 7, the unload completes once the
    // count has reached 8. A request for an unknown scene waits the same way and then reports
    // failure.
    State().Pending.push_back(
        {operation, false, {}, LoadSceneMode::Additive, World::Get().DestroySteps, known, handle});
    return operation;
}

} // namespace

bool Scene::IsValid() const {
    return FindRecord(m_Handle) != nullptr;
}

bool Scene::IsLoaded() const {
    return IsValid();
}

std::string Scene::Name() const {
    const SceneRecord* record = FindRecord(m_Handle);
    return record != nullptr ? record->Name : std::string();
}

std::string Scene::Path() const {
    const SceneRecord* record = FindRecord(m_Handle);
    return record != nullptr ? record->Path : std::string();
}

int Scene::BuildIndex() const {
    const SceneRecord* record = FindRecord(m_Handle);
    return record != nullptr ? record->BuildIndex : -1;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    if (m_Handle == 0) {
        return roots;
    }
    // Objects already marked for destruction are skipped, so a scene being unloaded reports no
    // roots even while its objects still exist.
    for (const auto& object : World::Get().Objects()) {
        if (object->IsLive() && object->GetTransform()->Parent() == nullptr && object->SceneHandle() == m_Handle &&
            !object->IsDestroying()) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

int Scene::RootCount() const {
    return static_cast<int>(GetRootGameObjects().size());
}

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (m_bDone) {
        callback(*this);
    } else {
        m_Callbacks.push_back(std::move(callback));
    }
}

void AsyncOperation::Complete(bool succeeded) {
    // Set before the callbacks run, so that OnCompleted called from inside one of them runs its
    // callback immediately.
    m_bDone = true;
    m_bSucceeded = succeeded;
    // Moved to a local list so that each callback runs once and the loop does not depend on the
    // member.
    auto callbacks = std::move(m_Callbacks);
    m_Callbacks.clear();
    for (auto& callback : callbacks) {
        callback(*this);
    }
}

std::vector<std::string> SceneManager::BuildScenes() {
    auto& state = State();
    if (!state.BuildOverride.empty()) {
        return state.BuildOverride;
    }
    const std::string root = Application::AssetRoot();
    if (state.CachedRoot == root) {
        return state.CachedBuild;
    }
    // Recorded before reading, so a failed read is remembered too: later calls for the same root
    // return the empty list without reading or logging again.
    state.CachedRoot = root;
    state.CachedBuild.clear();
    std::ifstream in(Application::AssetPath(kBuildList));
    // With exceptions turned off, a missing or malformed file gives a discarded value, which fails
    // the is_object test below.
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) {
        Log::Error(std::string("SceneManager: cannot read the build list ") + kBuildList);
        return {};
    }
    for (const auto& entry : list["scenes"]) {
        if (!entry.is_string()) {
            Log::Error(std::string("SceneManager: a build list entry is not an asset name: ") + entry.dump());
            continue;
        }
        state.CachedBuild.push_back(entry.get<std::string>());
    }
    return state.CachedBuild;
}

int SceneManager::SceneCountInBuildSettings() {
    return static_cast<int>(BuildScenes().size());
}

void SceneManager::SetBuildScenes(std::vector<std::string> assetNames) {
    State().BuildOverride = std::move(assetNames);
}

Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    return LoadPath(PathOfIndex(buildIndex), mode);
}

Scene SceneManager::LoadScene(const std::string& assetName, LoadSceneMode mode) {
    return LoadPath(ResolvePath(assetName), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return QueueLoad(PathOfIndex(buildIndex), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& assetName, LoadSceneMode mode) {
    return QueueLoad(ResolvePath(assetName), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const Scene& scene) {
    return QueueUnload(scene.Handle());
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& nameOrAssetName) {
    for (const SceneRecord& record : State().Scenes) {
        if (record.Name == nameOrAssetName || record.Path == nameOrAssetName) {
            // Returns straight away because QueueUnload erases from the vector this loop is
            // walking.
            return QueueUnload(record.Handle);
        }
    }
    Log::Error("SceneManager: scene " + nameOrAssetName + " is not loaded");
    return QueueUnload(0);
}

int SceneManager::SceneCount() {
    return static_cast<int>(State().Scenes.size());
}

Scene SceneManager::GetSceneAt(int index) {
    const auto& scenes = State().Scenes;
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        return {};
    }
    return Scene(scenes[static_cast<std::size_t>(index)].Handle);
}

std::vector<Scene> SceneManager::LoadedScenes() {
    std::vector<Scene> scenes;
    for (const SceneRecord& record : State().Scenes) {
        scenes.emplace_back(record.Handle);
    }
    return scenes;
}

Scene SceneManager::GetActiveScene() {
    return Scene(World::Get().ActiveScene());
}

bool SceneManager::SetActiveScene(const Scene& scene) {
    if (!scene.IsLoaded()) {
        Log::Error("SceneManager: cannot make an unloaded scene active");
        return false;
    }
    World::Get().SetActiveScene(scene.Handle());
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    for (const SceneRecord& record : State().Scenes) {
        if (record.Name == name) {
            return Scene(record.Handle);
        }
    }
    return {};
}

Scene SceneManager::GetSceneByPath(const std::string& assetName) {
    for (const SceneRecord& record : State().Scenes) {
        if (record.Path == assetName) {
            return Scene(record.Handle);
        }
    }
    return {};
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (const SceneRecord& record : State().Scenes) {
        // Scenes outside the build list hold -1, so without the second test asking for -1 would
        // match one of them.
        if (record.BuildIndex == buildIndex && buildIndex >= 0) {
            return Scene(record.Handle);
        }
    }
    return {};
}

bool SceneManager::HasPending() {
    return !State().Pending.empty();
}

void SceneManager::ProcessPending() {
    auto& state = State();
    std::vector<PendingOp> batch;
    // Taking the queue out first lets callbacks and loading scenes request more operations without
    // disturbing this loop.
    batch.swap(state.Pending);
    std::vector<PendingOp> waiting;
    for (PendingOp& pending : batch) {
        if (pending.bLoad) {
            const Scene scene = pending.bSucceeded ? LoadPath(pending.Path, pending.Mode) : Scene();
            // Assigned before Complete, so callbacks can read the scene from the operation.
            pending.Operation->m_Scene = scene;
            // Validity is looked up after the load, so a scene dropped again while it was being
            // made live counts as failed.
            pending.Operation->Complete(scene.IsValid());
        } else if (World::Get().DestroySteps > pending.DestroyStep) {
            pending.Operation->m_Scene = Scene(pending.Handle);
            pending.Operation->Complete(pending.bSucceeded);
        } else {
            waiting.push_back(std::move(pending));
        }
    }
    // Operations requested by completion callbacks wait for the next frame, after the ones still waiting.
    waiting.insert(waiting.end(), std::make_move_iterator(state.Pending.begin()),
                   std::make_move_iterator(state.Pending.end()));
    state.Pending = std::move(waiting);
}

void SceneManager::ResetState() {
    auto& state = State();
    // Only the records go; the objects of those scenes are not destroyed here.
    state.Scenes.clear();
    state.Pending.clear();
    state.BuildOverride.clear();
    state.CachedRoot.clear();
    // The untitled scene added next gets handle 1 again, matching the initial state.
    state.NextHandle = 1;
    World::Get().SetActiveScene(AddRecord(""));
}

} // namespace rb::engine
