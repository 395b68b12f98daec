#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/resource/Asset.h"
#include "framework/resource/AssetArchive.h"

namespace rb::framework {

// Package: assets from the asset folder and the archives of the streaming folder, after InitResources.
// Updatable: the same after a resource check and update against the update source folder. Editor: straight
// from the asset folder (the base component's editor flag says the same).
enum class ResourceMode { Editor, Package, Updatable };

enum class LoadResourceStatus { Success, NotExist, NotReady, TypeError, AssetError };
const char* LoadResourceStatusName(LoadResourceStatus status);

using LoadAssetSuccessCallback = std::function<void(const std::string& assetName, std::shared_ptr<Asset> asset,
                                                    float duration, const std::any& userData)>;
using LoadAssetFailureCallback = std::function<void(const std::string& assetName, LoadResourceStatus status,
                                                    const std::string& errorMessage, const std::any& userData)>;
struct LoadAssetCallbacks {
    LoadAssetSuccessCallback Success;
    LoadAssetFailureCallback Failure;
};

// Turns a .mold or .stage file into template objects (not live); `error` explains an empty result. The
// engine's StageLoader unless another is set.
using TemplateLoader = std::function<std::vector<engine::GameObject*>(const std::string& assetName,
                                                                      const std::string& text, std::string& error)>;

// Asset loading by full asset name ("Assets/..."), always asynchronous: the callbacks run on the main thread
// during a later frame's framework update, never inside LoadAsset.
class ResourceComponent : public FrameworkComponent {
public:
    ResourceComponent();
    ~ResourceComponent() override;

    // Null puts the engine's back.
    static void SetTemplateLoader(TemplateLoader loader);

    ResourceMode m_ResourceMode = ResourceMode::Package;
    // Local folder the resource check compares against (Updatable mode); its files mirror the asset folder.
    std::string m_UpdateSourcePath;

    ResourceMode GetResourceMode() const { return m_ResourceMode; }
    void SetResourceMode(ResourceMode mode) { m_ResourceMode = mode; }

    // Indexes the archives (.zip, .dat) of the streaming folder; `complete` runs at a later framework update.
    void InitResources(std::function<void()> complete);
    bool ResourcesInitialized() const { return m_bInitialized; }
    std::vector<std::string> ArchiveNames() const;

    // The file an asset name stands for: updated copy first, then the asset folder. Nothing for a name that
    // is not under "Assets/" or would leave the folder.
    std::optional<std::string> ResolvePath(const std::string& assetName) const;
    bool HasAsset(const std::string& assetName) const;

    void LoadAsset(const std::string& assetName, LoadAssetCallbacks callbacks, std::any userData = {},
                   int priority = 0);
    int LoadingAssetCount() const { return static_cast<int>(m_Pending.size()); }
    // Templates stay cached until their objects go; releasing drops the cache entry.
    void UnloadAsset(const std::string& assetName);

    // Resource check: counts the files of the update source folder that differ from the updated copies.
    using CheckResourcesCallback =
        std::function<void(int movedCount, int removedCount, int updateCount, std::int64_t updateTotalLength,
                           std::int64_t updateTotalZipLength)>;
    void CheckResources(bool ignoreOtherVariant, CheckResourcesCallback complete);
    // Copies what the check found, with start, changed, success and failure events; then `complete` with the
    // group name ("" for all) and whether every file arrived.
    using UpdateResourcesCallback = std::function<void(const std::string& resourceGroupName, bool result)>;
    void UpdateResources(UpdateResourcesCallback complete);
    // Where updated files are kept: PersistentDataPath()/UpdatedAssets.
    static std::string ReadWritePath();

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;
    int UpdatePriority() const override { return -50; }

private:
    // When work was queued: the engine frame, and the framework update count for use outside the frame loop.
    struct Stamp {
        int Frame;
        int Update;
    };
    // Stamps work queued for a coming frame, and wakes the frame loop for it.
    Stamp Now() const;
    bool Due(const Stamp& stamp) const;

    struct Pending {
        std::string AssetName;
        LoadAssetCallbacks Callbacks;
        std::any UserData;
        int Priority;
        Stamp When;
        float StartTime;
    };
    struct ArchiveEntry {
        std::shared_ptr<AssetArchive> Archive;
        std::string Entry;
    };

    void Complete(Pending& pending);
    bool ReadBytes(const std::string& assetName, std::vector<std::uint8_t>& bytes, std::string& error) const;
    std::shared_ptr<Asset> MakeAsset(const std::string& assetName, std::vector<std::uint8_t> bytes, std::string& error);

    std::vector<Pending> m_Pending;
    std::vector<std::pair<Stamp, std::function<void()>>> m_Deferred;
    std::map<std::string, std::shared_ptr<TemplateAsset>> m_Templates;
    std::map<std::string, ArchiveEntry> m_ArchiveEntries;
    std::vector<std::shared_ptr<AssetArchive>> m_Archives;
    std::vector<std::string> m_UpdateList;
    bool m_bInitialized = false;
    int m_UpdateCount = 0;
};

} // namespace rb::framework
