#pragma once

#include <functional>
#include <string>

namespace rb::engine {

// Where the program's files are, who the device is, and leaving the program.
class Application {
public:
    // The shipped data folder (the checkout's Assets/ by default, the compile definition RB_ASSET_ROOT).
    static std::string AssetRoot();
    static void SetAssetRoot(const std::string& path);
    // The file behind a full asset name: "Assets/Scenes/Main.stage" is <asset root>/Scenes/Main.stage. Empty
    // (and logged) for a name outside "Assets/" or one that climbs out of the root with "..".
    static std::string AssetPath(const std::string& assetName);
    // True for a relative path that stays below its folder (no "..", not absolute, not empty).
    static bool IsContainedPath(const std::string& relative);
    // Read-only archives shipped beside the assets: AssetRoot()/StreamingAssets.
    static std::string StreamingAssetsPath();
    // A writable folder that survives restarts: $RB_PERSISTENT_DATA, else $XDG_DATA_HOME/ringboard, else
    // ~/.local/share/ringboard. Created when first asked for.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    // Stable per installation: $RB_DEVICE_ID, an explicit override, or a random id made once and kept in
    // the persistent data folder.
    static std::string DeviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);

    // Opens an http or https address in the system browser; anything else is refused. The browser is
    // started directly (no shell), so the address cannot run anything. Answers whether it was handed on.
    static bool OpenURL(const std::string& url);
    // Replaces the browser launch (tests, the headless front-end); an empty function restores it.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);
    static bool IsOpenableUrl(const std::string& url);

    // Runs the quit callbacks once and raises QuitRequested; the front-end's loop ends on it.
    static void Quit();
    static bool QuitRequested();
    static int AddQuitCallback(std::function<void()> callback);
    static void RemoveQuitCallback(int handle);
    // Back to a fresh start (tests): overrides, quit state and callbacks cleared.
    static void ResetForTests();
};

} // namespace rb::engine
