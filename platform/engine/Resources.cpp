#include "engine/Resources.h"

#include "engine/Application.h"
#include "engine/Log.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace rb::engine {

namespace {

struct Overrides {
    std::mutex Mutex;
    std::map<std::string, std::string> Texts;
};

Overrides& GetOverrides() {
    static Overrides overrides;
    return overrides;
}

} // namespace

std::optional<std::string> Resources::LoadText(const std::string& name) {
    {
        auto& overrides = GetOverrides();
        std::lock_guard lock(overrides.Mutex);
        if (auto it = overrides.Texts.find(name); it != overrides.Texts.end()) {
            return it->second;
        }
    }
    // Names are relative to the resources folder and stay inside it.
    if (!Application::IsContainedPath(name)) {
        Log::Error("Resources: bad name " + name);
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(Application::AssetRoot()) / "Resources";
    std::ifstream in;
    // A resource is named without its extension, as the files are shipped with one or none.
    for (const char* extension : {"", ".txt", ".json", ".bytes"}) {
        const std::filesystem::path path = folder / (name + extension);
        if (std::filesystem::is_regular_file(path)) {
            in.open(path, std::ios::binary);
            break;
        }
    }
    // A stream never opened reports no failure, so a missing file must be caught by is_open.
    if (!in.is_open() || !in) {
        Log::Warning("Resources: cannot read " + name);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Resources::SetOverride(const std::string& name, const std::string& text) {
    auto& overrides = GetOverrides();
    std::lock_guard lock(overrides.Mutex);
    overrides.Texts[name] = text;
}

void Resources::ClearOverrides() {
    auto& overrides = GetOverrides();
    std::lock_guard lock(overrides.Mutex);
    overrides.Texts.clear();
}

} // namespace rb::engine
