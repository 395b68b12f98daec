/*
 * Queues asset loads and resource jobs and runs them from FrameworkUpdate, so that no callback
 * fires inside the call that asked for it. LoadAsset adds to m_Pending; InitResources,
 * CheckResources and UpdateResources add closures to m_Deferred, and both queues are filtered by
 * the stamps that Now writes and Due tests. A due load goes through Complete, which takes a living
 * template from m_Templates or has ReadBytes fetch the content and MakeAsset build an asset from
 * it. UpdateResources copies what the last CheckResources listed.
 */
#include "framework/resource/ResourceComponent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"
#include "engine/Time.h"
#include "engine/WakeSignal.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceEvents.h"

namespace rb::framework {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAssetPrefix = "Assets/";

// The engine's own: every top-level object of the document, built but not live.
std::vector<engine::GameObject*> EngineTemplates(const std::string& assetName, const std::string& text,
                                                 std::string& error) {
    std::optional<nlohmann::json> document = engine::StageLoader::Parse(text, assetName);
    if (!document) {
        error = "Asset '" + assetName + "' is not a scene or template document.";
        return {};
    }
    // Build is given no error text, so a document without objects leaves `error` unset and
    // MakeAsset supplies the message.
    return engine::StageLoader::Build(*document, assetName);
}

TemplateLoader& Loader() {
    static TemplateLoader loader = EngineTemplates;
    return loader;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Extension(const std::string& assetName) {
    return Lower(fs::path(assetName).extension().string());
}

// The part after "Assets/", or nothing when the name is not a full asset name or climbs out of the folder.
std::optional<std::string> Relative(const std::string& assetName) {
    if (assetName.rfind(kAssetPrefix, 0) != 0) {
        return std::nullopt;
    }
    // Normalising comes before the tests so that inner steps are resolved: "Assets/a/../b.png"
    // gives "b.png", while "Assets/../b.png" gives "../b.png" and is refused. An absolute
    // remainder must go too, because joining it to a root with operator/ would discard the root.
    fs::path relative = fs::path(assetName.substr(kAssetPrefix.size())).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return relative.generic_string();
}

// Reads four bytes from `at`, lowest first: 44 AC 00 00 gives 0xAC44, or 44100. Callers must have
// checked that at + 4 is within the buffer. The top byte is cast before its shift because a byte
// of 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t ReadLittle32(const std::vector<std::uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint32_t ReadBig32(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Walks the RIFF chunks after the 12-byte header until `data`, then divides its size by the byte
// rate taken from `fmt `: 176400 bytes at 88200 per second give 2 seconds. The result is 0 when
// the header does not match, no `data` chunk is found, or `fmt ` has not come before it.
float WavLength(const std::vector<std::uint8_t>& b) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        return 0.0f;
    }
    std::uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + at, b.begin() + at + 4);
        std::uint32_t size = ReadLittle32(b, at + 4);
        // The byte rate sits 8 bytes into the chunk's content, hence at + 16 after the 8-byte
        // chunk header, and it ends at at + 20.
        if (id == "fmt " && at + 20 <= b.size()) {
            byteRate = ReadLittle32(b, at + 16);
        } else if (id == "data") {
            return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
        }
        // Chunk content is padded to an even length that the size field leaves out: a size of 5
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return 0.0f;
}

// The whole file, or nothing when it is not a readable regular file (the stream throws on reading a folder).
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

EventComponent* Events() {
    return FrameworkRegistry::Get<EventComponent>();
}

} // namespace

const char* LoadResourceStatusName(LoadResourceStatus status) {
    switch (status) {
    case LoadResourceStatus::Success:
        return "Success";
    case LoadResourceStatus::NotExist:
        return "NotExist";
    case LoadResourceStatus::NotReady:
        return "NotReady";
    case LoadResourceStatus::TypeError:
        return "TypeError";
    case LoadResourceStatus::AssetError:
        return "AssetError";
    }
    return "Unknown";
}

ResourceComponent::ResourceComponent() = default;

ResourceComponent::~ResourceComponent() = default;

void ResourceComponent::SetTemplateLoader(TemplateLoader loader) {
    Loader() = loader ? std::move(loader) : TemplateLoader(EngineTemplates);
}

// ResolvePath, CheckResources and UpdateResources must agree on this folder, or copied files would
// not be found.
std::string ResourceComponent::ReadWritePath() {
    return (fs::path(engine::Application::PersistentDataPath()) / "UpdatedAssets").string();
}

void ResourceComponent::InitResources(std::function<void()> complete) {
    m_ArchiveEntries.clear();
    m_Archives.clear();
    std::error_code error;
    fs::path folder = engine::Application::StreamingAssetsPath();
    std::vector<fs::path> archives;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string extension = Lower(it->path().extension().string());
        if (it->is_regular_file() && (extension == ".zip" || extension == ".dat")) {
            archives.push_back(it->path());
        }
    }
    // Directory iteration has no defined order, so sorting is what makes the winner of a duplicate
    // name predictable: a.zip beats b.dat.
    std::sort(archives.begin(), archives.end());
    for (const fs::path& path : archives) {
        std::string error;
        std::shared_ptr<AssetArchive> archive = AssetArchive::Open(path.string(), &error);
        if (!archive) {
            engine::Log::Error("Resource archive " + error);
            continue;
        }
        m_Archives.push_back(archive);
        for (const std::string& name : archive->EntryNames()) {
            // Keys are full asset names, so "ui/a.png" is stored under "Assets/ui/a.png"; the
            // entry keeps the raw name because that is what Read is given later.
            std::string assetName = name.rfind(kAssetPrefix, 0) == 0 ? name : std::string(kAssetPrefix) + name;
            // The first archive (by file name) that holds a name wins.
            m_ArchiveEntries.emplace(assetName, ArchiveEntry{archive, name});
        }
    }
    // Set even if no archive was found or opened: it says that the scan has run, not that it found
    // something.
    m_bInitialized = true;
    if (complete) {
        m_Deferred.emplace_back(Now(), std::move(complete));
    }
}

std::vector<std::string> ResourceComponent::ArchiveNames() const {
    std::vector<std::string> names;
    for (const std::shared_ptr<AssetArchive>& archive : m_Archives) {
        names.push_back(archive->Path());
    }
    return names;
}

std::optional<std::string> ResourceComponent::ResolvePath(const std::string& assetName) const {
    std::optional<std::string> relative = Relative(assetName);
    if (!relative) {
        return std::nullopt;
    }
    std::error_code error;
    fs::path updated = fs::path(ReadWritePath()) / *relative;
    if (m_ResourceMode == ResourceMode::Updatable && fs::is_regular_file(updated, error)) {
        return updated.string();
    }
    // Existence is not tested for this fallback; ReadBytes and HasAsset do that and then turn to
    // the archives.
    return (fs::path(engine::Application::AssetRoot()) / *relative).string();
}

bool ResourceComponent::HasAsset(const std::string& assetName) const {
    std::optional<std::string> path = ResolvePath(assetName);
    std::error_code error;
    return (path && fs::is_regular_file(*path, error)) || m_ArchiveEntries.count(assetName) != 0;
}

void ResourceComponent::LoadAsset(const std::string& assetName, LoadAssetCallbacks callbacks, std::any userData,
                                  int priority) {
    // One of the two callbacks is enough: Complete skips a missing Success and logs in place of a
    // missing Failure.
    if (!callbacks.Success && !callbacks.Failure) {
        engine::Log::Error("Load asset callbacks is invalid.");
        return;
    }
    m_Pending.push_back(
        {assetName, std::move(callbacks), std::move(userData), priority, Now(), engine::Time::RealtimeSinceStartup()});
}

// Only drops this component's reference; a requester holding the shared_ptr keeps the asset.
// Assets other than templates are not cached, so for them this does nothing.
void ResourceComponent::UnloadAsset(const std::string& assetName) {
    m_Templates.erase(assetName);
}

bool ResourceComponent::ReadBytes(const std::string& assetName, std::vector<std::uint8_t>& bytes,
                                  std::string& error) const {
    std::optional<std::string> path = ResolvePath(assetName);
    if (!path) {
        error = "Asset name '" + assetName + "' is not a full asset name.";
        return false;
    }
    // A file on disk wins over an archive entry, which lets an updated copy replace packed
    // content.
    if (std::optional<std::string> text = ReadWholeFile(*path)) {
        bytes.assign(text->begin(), text->end());
        return true;
    }
    auto entry = m_ArchiveEntries.find(assetName);
    if (entry == m_ArchiveEntries.end()) {
        error = "Can not find asset '" + assetName + "'.";
        return false;
    }
    bool ok = entry->second.Archive->Read(entry->second.Entry, bytes);
    if (!ok) {
        error = "Can not read asset '" + assetName + "' from '" + entry->second.Archive->Path() + "'.";
    }
    return ok;
}

std::shared_ptr<Asset> ResourceComponent::MakeAsset(const std::string& assetName, std::vector<std::uint8_t> bytes,
                                                    std::string& error) {
    const std::string extension = Extension(assetName);
    std::shared_ptr<Asset> asset;
    if (extension == ".mold" || extension == ".stage") {
        std::string text(bytes.begin(), bytes.end());
        std::vector<engine::GameObject*> roots = Loader()(assetName, text, error);
        if (roots.empty()) {
            if (error.empty()) {
                error = "Asset '" + assetName + "' holds no object.";
            }
            return nullptr;
        }
        auto templ = std::make_shared<TemplateAsset>();
        for (engine::GameObject* root : roots) {
            templ->Roots.emplace_back(root);
        }
        asset = templ;
        // Cached so that later loads share these objects while they are alive; an entry whose
        // objects are gone is overwritten here.
        m_Templates[assetName] = templ;
    } else if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") {
        auto texture = std::make_shared<TextureAsset>();
        static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        static const std::uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
        if (extension == ".png") {
            // A damaged picture fails its load, as a missing one does, instead of becoming an empty sprite.
            const bool header = bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin());
            const std::uint32_t width = header ? ReadBig32(bytes, 16) : 0;
            const std::uint32_t height = header ? ReadBig32(bytes, 20) : 0;
            const auto limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
            // Zero stands for a bad header as well as a zero size. The upper limit is 2147483647
            // because the size is stored as int.
            if (width == 0 || height == 0 || width > limit || height > limit) {
                error = "Asset '" + assetName + "' is not a PNG picture.";
                return nullptr;
            }
            texture->Width = static_cast<int>(width);
            texture->Height = static_cast<int>(height);
        } else if (bytes.size() < 3 || !std::equal(kJpeg, kJpeg + 3, bytes.begin())) {
            // Three signature bytes are all that is checked for a JPEG, and Width and Height are
            // not set from it.
            error = "Asset '" + assetName + "' is not a JPEG picture.";
            return nullptr;
        }
        asset = texture;
    } else if (extension == ".wav" || extension == ".mp3" || extension == ".ogg") {
        auto clip = std::make_shared<AudioClipAsset>();
        // Content without a RIFF/WAVE header, such as ordinary MP3 or Ogg data, gets a length of
        // 0.
        clip->Length = WavLength(bytes);
        asset = clip;
    } else {
        asset = std::make_shared<TextAsset>();
    }
    asset->Name = assetName;
    asset->Bytes = std::move(bytes);
    return asset;
}

void ResourceComponent::Complete(Pending& pending) {
    // Taken before the content is read, so it measures the wait since LoadAsset and not the
    // reading or building below.
    const float duration = engine::Time::RealtimeSinceStartup() - pending.StartTime;
    std::shared_ptr<Asset> asset;
    auto cached = m_Templates.find(pending.AssetName);
    // A hit skips the disk, so a changed file shows up only after UnloadAsset or once the
    // template's objects are gone.
    if (cached != m_Templates.end() && cached->second->Alive()) {
        asset = cached->second;
    }
    LoadResourceStatus status = LoadResourceStatus::Success;
    std::string error;
    if (!asset) {
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(pending.AssetName, bytes, error)) {
            status = LoadResourceStatus::NotExist;
        } else if (!(asset = MakeAsset(pending.AssetName, std::move(bytes), error))) {
            status = LoadResourceStatus::AssetError;
        }
    }
    if (asset) {
        if (pending.Callbacks.Success) {
            pending.Callbacks.Success(pending.AssetName, asset, duration, pending.UserData);
        }
        return;
    }
    if (pending.Callbacks.Failure) {
        pending.Callbacks.Failure(pending.AssetName, status, error, pending.UserData);
    } else {
        engine::Log::Error("Can not load asset '" + pending.AssetName + "': " + error);
    }
}

// Lists readable source files whose bytes differ from the copy under ReadWritePath. The unnamed
// flag is not used, and files that exist only locally are not looked for, so moved and removed are
// reported as 0.
void ResourceComponent::CheckResources(bool, CheckResourcesCallback complete) {
    m_UpdateList.clear();
    std::int64_t total = 0;
    std::error_code error;
    fs::path source = m_UpdateSourcePath;
    if (!m_UpdateSourcePath.empty() && fs::is_directory(source, error)) {
        for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file()) {
                continue;
            }
            std::string relative = fs::relative(it->path(), source).generic_string();
            fs::path local = fs::path(ReadWritePath()) / relative;
            std::optional<std::string> wanted = ReadWholeFile(it->path());
            if (!wanted) {
                engine::Log::Error("Resource update source file '" + it->path().string() + "' cannot be read.");
                continue;
            }
            // The optionals are compared, so a missing local copy differs even from an empty
            // source file. With sources of 100, 200 and 300 bytes and an identical copy of the
            // first, the list holds 2 files and total is 500.
            if (ReadWholeFile(local) != wanted) {
                m_UpdateList.push_back(relative);
                total += static_cast<std::int64_t>(wanted->size());
            }
        }
        std::sort(m_UpdateList.begin(), m_UpdateList.end());
    } else if (!m_UpdateSourcePath.empty()) {
        engine::Log::Error("Resource update source '" + m_UpdateSourcePath + "' is not a folder.");
    }
    int count = static_cast<int>(m_UpdateList.size());
    // Count and total are copied into the closure, so an update that empties m_UpdateList before
    // it runs does not alter the report.
    m_Deferred.emplace_back(Now(), [complete = std::move(complete), count, total] {
        if (complete) {
            complete(0, 0, count, total, total);
        }
    });
}

void ResourceComponent::UpdateResources(UpdateResourcesCallback complete) {
    // The list is moved out, so each check feeds one update; calling again without a new check
    // copies nothing and still completes with true.
    std::vector<std::string> list = std::move(m_UpdateList);
    m_UpdateList.clear();
    m_Deferred.emplace_back(Now(), [this, list = std::move(list), complete = std::move(complete)] {
        bool result = true;
        EventComponent* events = Events();
        for (const std::string& relative : list) {
            // m_UpdateSourcePath is read when the closure runs, so it must stay as it was for the
            // check until then.
            fs::path from = fs::path(m_UpdateSourcePath) / relative;
            fs::path to = fs::path(ReadWritePath()) / relative;
            std::error_code error;
            int length = static_cast<int>(fs::file_size(from, error));
            if (events) {
                auto start = std::make_shared<ResourceUpdateStartEventArgs>();
                start->Name = relative;
                start->DownloadPath = to.string();
                start->DownloadUri = from.string();
                start->ZipLength = length;
                events->Fire(this, start);
            }
            fs::create_directories(to.parent_path(), error);
            // The copy goes to a temporary name in the target folder and is then renamed, so a
            // copy that breaks off leaves the previous file in place. Each step runs only if the
            // one before left `error` clear.
            fs::path temporary = to.string() + ".download";
            if (!error) {
                fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
            }
            if (!error) {
                fs::rename(temporary, to, error);
            }
            if (error) {
                result = false;
                // Saved first because the remove below overwrites `error`. One failed file makes
                // the overall result false, but the rest of the list is still tried.
                const std::string message = error.message();
                fs::remove(temporary, error);
                engine::Log::Error("Resource update of '" + relative + "' failed: " + message);
                if (events) {
                    auto failure = std::make_shared<ResourceUpdateFailureEventArgs>();
                    failure->Name = relative;
                    failure->DownloadUri = from.string();
                    failure->ErrorMessage = message;
                    events->Fire(this, failure);
                }
                continue;
            }
            if (events) {
                auto changed = std::make_shared<ResourceUpdateChangedEventArgs>();
                changed->Name = relative;
                changed->DownloadPath = to.string();
                changed->DownloadUri = from.string();
                changed->CurrentLength = length;
                changed->ZipLength = length;
                events->Fire(this, changed);
                auto success = std::make_shared<ResourceUpdateSuccessEventArgs>();
                success->Name = relative;
                success->DownloadPath = to.string();
                success->DownloadUri = from.string();
                success->Length = length;
                success->ZipLength = length;
                events->Fire(this, success);
            }
        }
        if (events && result) {
            events->Fire(this, std::make_shared<ResourceUpdateAllCompleteEventArgs>());
        }
        // The reports above are queued; the completion waits a step so listeners hear them before it.
        if (complete) {
            // This can append to m_Deferred while running because FrameworkUpdate has already
            // moved the due closures out.
            m_Deferred.emplace_back(Now(), [complete, result] { complete("", result); });
        }
    });
}

ResourceComponent::Stamp ResourceComponent::Now() const {
    engine::WakeSignal::Notify();
    return {engine::Time::FrameCount(), m_UpdateCount};
}

bool ResourceComponent::Due(const Stamp& stamp) const {
    // Never in the frame of the request: callers may rely on a load not finishing inside their own call chain.
    return engine::Time::FrameCount() > stamp.Frame || m_UpdateCount > stamp.Update + 1;
}

void ResourceComponent::FrameworkUpdate(float, float) {
    std::vector<Pending> ready;
    std::vector<Pending> later;
    for (Pending& pending : m_Pending) {
        (Due(pending.When) ? ready : later).push_back(std::move(pending));
    }
    // Replaced before any callback runs, so a LoadAsset made from a callback is appended for a
    // later update and does not disturb the loop.
    m_Pending = std::move(later);
    // Higher priority goes first, with request order kept among equals: priorities 0, 5, 0 run as
    // second, first, third.
    std::stable_sort(ready.begin(), ready.end(),
                     [](const Pending& a, const Pending& b) { return a.Priority > b.Priority; });
    for (Pending& pending : ready) {
        Complete(pending);
    }
    std::vector<std::pair<Stamp, std::function<void()>>> deferred;
    // Due closures are taken out before any is called, because a call may append to m_Deferred and
    // invalidate iterators.
    for (auto it = m_Deferred.begin(); it != m_Deferred.end();) {
        if (Due(it->first)) {
            deferred.push_back(std::move(*it));
            it = m_Deferred.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [frame, call] : deferred) {
        call();
    }
    ++m_UpdateCount;
    // Keeps the loop awake while work is still waiting, since an entry stamped in this frame needs
    // a further update.
    if (!m_Pending.empty() || !m_Deferred.empty()) {
        engine::WakeSignal::Notify();
    }
}

// Queued loads are dropped without calling Success or Failure, and deferred completions do not run
// either.
void ResourceComponent::Shutdown() {
    m_Pending.clear();
    m_Deferred.clear();
    m_Templates.clear();
}

} // namespace rb::framework
