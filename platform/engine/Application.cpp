#include "engine/Application.h"

#include "engine/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace rb::engine {

namespace {

#ifdef RB_ASSET_ROOT
constexpr const char* kDefaultAssetRoot = RB_ASSET_ROOT;
#else
constexpr const char* kDefaultAssetRoot = "Assets";
#endif

struct AppState {
    std::mutex Mutex;
    std::string AssetRoot = kDefaultAssetRoot;
    std::string PersistentPath;
    std::string DeviceId;
    std::function<bool(const std::string&)> Opener;
    std::map<int, std::function<void()>> QuitCallbacks;
    int NextHandle = 1;
    bool bQuit = false;
};

// A function-local static is built on first use, so other static initialisers can call Application
// before main.
AppState& State() {
    static AppState state;
    return state;
}

// A variable that is set but empty counts as unset and falls through to the next choice; the
// temporary directory is the last resort.
std::string DefaultPersistentPath() {
    if (const char* explicitPath = std::getenv("RB_PERSISTENT_DATA"); explicitPath != nullptr && *explicitPath) {
        return explicitPath;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg) {
        return std::string(xdg) + "/ringboard";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        return std::string(home) + "/.local/share/ringboard";
    }
    return (std::filesystem::temp_directory_path() / "ringboard").string();
}

std::string RandomId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) {
        id.push_back("0123456789abcdef"[digit(device)]);
    }
    return id;
}

#ifdef __EMSCRIPTEN__
// In the browser the page opens the address in a new tab of its own.
bool LaunchBrowser(const std::string& url) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
}
#else
bool LaunchBrowser(const std::string& url) {
    // argv straight to the browser launcher: no shell ever parses the address.
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        Log::Error("OpenURL: cannot start " + program);
        return false;
    }
    // Reaped on the side so no zombie is left behind.
    std::thread([pid] {
        pthread_setname_np(pthread_self(), "rb-reaper");
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
#endif

} // namespace

std::string Application::AssetRoot() {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    return state.AssetRoot;
}

void Application::SetAssetRoot(const std::string& path) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.AssetRoot = path;
}

// Compares whole path parts, so "a..b/c" passes, while "a/../b" is refused even though it would
// end up inside the folder.
bool Application::IsContainedPath(const std::string& relative) {
    const std::filesystem::path path(relative);
    if (relative.empty() || path.is_absolute()) {
        return false;
    }
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string Application::AssetPath(const std::string& assetName) {
    constexpr std::string_view kPrefix = "Assets/";
    if (assetName.rfind(kPrefix, 0) != 0 || !IsContainedPath(assetName.substr(kPrefix.size()))) {
        Log::Error("AssetPath: bad asset name " + assetName);
        return {};
    }
    return (std::filesystem::path(AssetRoot()) / assetName.substr(kPrefix.size())).string();
}

std::string Application::StreamingAssetsPath() {
    return AssetRoot() + "/StreamingAssets";
}

std::string Application::PersistentDataPath() {
    std::string path;
    {
        auto& state = State();
        std::lock_guard lock(state.Mutex);
        if (state.PersistentPath.empty()) {
            state.PersistentPath = DefaultPersistentPath();
        }
        path = state.PersistentPath;
    }
    // The error_code overload does not throw; if the folder cannot be made, the path is still
    // returned and later file access fails instead.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return path;
}

void Application::SetPersistentDataPath(const std::string& path) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.PersistentPath = path;
}

// An id already in the state wins over RB_DEVICE_ID, and the environment value is returned without
// being stored. The first lock has its own block because PersistentDataPath takes the same mutex
// and would deadlock under it.
std::string Application::DeviceUniqueIdentifier() {
    {
        auto& state = State();
        std::lock_guard lock(state.Mutex);
        if (!state.DeviceId.empty()) {
            return state.DeviceId;
        }
        if (const char* fromEnv = std::getenv("RB_DEVICE_ID"); fromEnv != nullptr && *fromEnv) {
            return fromEnv;
        }
    }
    const std::filesystem::path file = std::filesystem::path(PersistentDataPath()) / "device-id";
    std::string id;
    if (std::ifstream in(file); in) {
        std::getline(in, id);
    }
    // A missing file and an empty first line both lead here. If the write fails, the new id still
    // serves this run, but the next run will make another.
    if (id.empty()) {
        id = RandomId();
        std::ofstream out(file, std::ios::trunc);
        out << id << '\n';
        if (!out) {
            Log::Warning("DeviceUniqueIdentifier: cannot keep the id in " + file.string());
        }
    }
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.DeviceId = id;
    return id;
}

void Application::SetDeviceUniqueIdentifier(const std::string& id) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.DeviceId = id;
}

bool Application::IsOpenableUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    if (!scheme) {
        return false;
    }
    const std::size_t hostStart = url.find("://") + 3;
    if (hostStart >= url.size() || url[hostStart] == '/') {
        return false;
    }
    // Spaces and control characters have no place in an address and would confuse the launcher.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("OpenURL: refused " + url);
        return false;
    }
    std::function<bool(const std::string&)> opener;
    {
        auto& state = State();
        std::lock_guard lock(state.Mutex);
        opener = state.Opener;
    }
    return opener ? opener(url) : LaunchBrowser(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.Opener = std::move(opener);
}

// The flag goes up before the callbacks run, so a second Quit, even from inside a callback,
// returns at once. The loop walks a copy without the lock, so callbacks may add or remove entries
// freely. Handles only grow, hence callbacks run in the order they were added.
void Application::Quit() {
    std::map<int, std::function<void()>> callbacks;
    {
        auto& state = State();
        std::lock_guard lock(state.Mutex);
        if (state.bQuit) {
            return;
        }
        state.bQuit = true;
        callbacks = state.QuitCallbacks;
    }
    for (const auto& [handle, callback] : callbacks) {
        callback();
    }
}

bool Application::QuitRequested() {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    return state.bQuit;
}

int Application::AddQuitCallback(std::function<void()> callback) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    const int handle = state.NextHandle++;
    state.QuitCallbacks.emplace(handle, std::move(callback));
    return handle;
}

void Application::RemoveQuitCallback(int handle) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.QuitCallbacks.erase(handle);
}

// NextHandle is deliberately left alone: a handle from before the reset then cannot remove a
// callback added after it.
void Application::ResetForTests() {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.AssetRoot = kDefaultAssetRoot;
    state.PersistentPath.clear();
    state.DeviceId.clear();
    state.Opener = nullptr;
    state.QuitCallbacks.clear();
    state.bQuit = false;
}

} // namespace rb::engine
