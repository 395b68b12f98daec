/*
 * Wraps a libzip handle that is opened read-only and owned until the destructor runs. Contains and
 * Read both locate an entry by name; Read then passes its index to ReadIndex, which fetches the
 * uncompressed bytes in one go.
 */
#include "framework/resource/AssetArchive.h"

#include <string_view>

#include <zip.h>

namespace rb::framework {

std::shared_ptr<AssetArchive> AssetArchive::Open(const std::string& path, std::string* error) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        if (error != nullptr) {
            zip_error_t details;
            // zip_open reports only a number, so an error object is built from it to get the text,
            // which is copied out before the object is finalised.
            zip_error_init_with_code(&details, code);
            *error = "'" + path + "' cannot be opened as an archive: " + zip_error_strerror(&details);
            zip_error_fini(&details);
        }
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<AssetArchive>(new AssetArchive(archive, path));
}

AssetArchive::~AssetArchive() {
    // Closes the handle without writing anything back to the file.
    zip_discard(m_Archive);
}

std::vector<std::string> AssetArchive::EntryNames() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(m_Archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_Archive, static_cast<zip_uint64_t>(i), 0);
        // Zip folders are entries whose names end in a slash.
        if (name != nullptr && !std::string_view(name).ends_with('/')) {
            names.emplace_back(name);
        }
    }
    return names;
}

bool AssetArchive::Contains(const std::string& entryName) const {
    return zip_name_locate(m_Archive, entryName.c_str(), 0) >= 0;
}

bool AssetArchive::Read(const std::string& entryName, std::vector<std::uint8_t>& bytes) const {
    zip_int64_t index = zip_name_locate(m_Archive, entryName.c_str(), 0);
    return index >= 0 && ReadIndex(index, bytes);
}

bool AssetArchive::ReadIndex(std::int64_t index, std::vector<std::uint8_t>& bytes) const {
    zip_stat_t stat;
    if (zip_stat_index(m_Archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_Archive, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        return false;
    }
    bytes.resize(static_cast<size_t>(stat.size));
    // A short read, or -1 on error, fails the comparison. The buffer has been resized by then, so
    // its contents mean nothing after false. An entry of size 0 succeeds with an empty buffer.
    bool ok = zip_fread(file, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    zip_fclose(file);
    return ok;
}

} // namespace rb::framework
