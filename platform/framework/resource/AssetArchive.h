#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace rb::framework {

// A read-only asset archive (a zip file, as the streaming folder's .zip and .dat files are): entries by name.
class AssetArchive {
public:
    // None, with `error` set, when the file is missing or not an archive.
    static std::shared_ptr<AssetArchive> Open(const std::string& path, std::string* error = nullptr);
    ~AssetArchive();
    AssetArchive(const AssetArchive&) = delete;
    AssetArchive& operator=(const AssetArchive&) = delete;

    const std::string& Path() const { return m_Path; }
    // Entry names in archive order; folders are left out.
    std::vector<std::string> EntryNames() const;
    bool Contains(const std::string& entryName) const;
    // False when the entry is absent or cannot be read whole.
    bool Read(const std::string& entryName, std::vector<std::uint8_t>& bytes) const;

private:
    AssetArchive(zip* archive, std::string path) : m_Archive(archive), m_Path(std::move(path)) {}
    bool ReadIndex(std::int64_t index, std::vector<std::uint8_t>& bytes) const;

    zip* m_Archive;
    std::string m_Path;
};

} // namespace rb::framework
