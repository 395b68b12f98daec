/*
 * Loads the shipped version resource once and answers which login address belongs to this client's
 * version. Instance creates and loads the object on first use, and later callers share it until
 * Reset. Malformed members become empty strings instead of stopping the load.
 */
#include "login/VersionInfo.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace rb::ConfigData {

namespace {

// A value of another kind counts as missing: a Ver written as the number 3 reads as an empty
// string.
std::string StringOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

VersionInfo& VersionInfo::Instance() {
    // A failed load also keeps its object, so the resource is not read again before Reset.
    if (!instance) {
        instance = std::make_unique<VersionInfo>();
        instance->Load();
    }
    return *instance;
}

void VersionInfo::Reset() {
    instance.reset();
}

std::optional<std::string> VersionInfo::GetLoginAddress() const {
    for (const AllowVer& allowed : AllowVers) {
        if (allowed.Ver == GameVersion) {
            return allowed.Login;
        }
    }
    return std::nullopt;
}

void VersionInfo::Load() {
    const std::optional<std::string> text = engine::Resources::LoadText("VersionInfo");
    if (!text) {
        engine::Log::Error("缺少 BuildInfo 文件");
        return;
    }
    const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
    if (!root.is_object()) {
        engine::Log::Error("VersionInfo: not a JSON object");
        return;
    }
    // Set before the members are read, so a loaded object may still have an empty GameVersion.
    m_bLoaded = true;
    GameVersion = StringOf(root, "GameVersion");
    ServerAddress = StringOf(root, "ServerAddress");
    if (const auto it = root.find("AllowVers"); it != root.end() && it->is_array()) {
        for (const nlohmann::json& entry : *it) {
            if (!entry.is_object()) {
                engine::Log::Error("VersionInfo: an AllowVers entry is not an object");
                continue;
            }
            AllowVers.push_back({StringOf(entry, "Ver"), StringOf(entry, "Login"), StringOf(entry, "Gateway"),
                                 StringOf(entry, "Desc")});
        }
    }
}

} // namespace rb::ConfigData
