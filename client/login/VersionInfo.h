#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rb::ConfigData {

// The client's version and where each served version logs in, from the shipped text resource "VersionInfo".
class VersionInfo {
public:
    struct AllowVer {
        std::string Ver;
        std::string Login;
        std::string Gateway;
        std::string Desc;
    };

    // Loaded on first use.
    static VersionInfo& Instance();
    // Forgets the loaded resource (tests change it).
    static void Reset();

    // The Login of the first AllowVers entry whose Ver is exactly GameVersion.
    std::optional<std::string> GetLoginAddress() const;
    // False when the resource is missing or is not a JSON object.
    bool IsLoaded() const { return m_bLoaded; }

    std::string GameVersion;
    std::string ServerAddress;
    std::vector<AllowVer> AllowVers;

private:
    void Load();
    bool m_bLoaded = false;
    inline static std::unique_ptr<VersionInfo> instance;
};

} // namespace rb::ConfigData
