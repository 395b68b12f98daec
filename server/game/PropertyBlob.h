#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rb::server {

// Writes the entity property blob the client applies to its property objects: records of field name, type
// name and value, back to back; strings carry a 2-byte little-endian length, numbers are little-endian.
class PropertyBlob {
public:
    void AddString(std::string_view field, std::string_view value);
    void AddBool(std::string_view field, bool value);
    void AddUInt32(std::string_view field, uint32_t value);
    void AddInt64(std::string_view field, int64_t value);
    void AddUInt64(std::string_view field, uint64_t value);
    void AddFloat(std::string_view field, float value);

    uint32_t Num() const { return m_Num; }
    const std::string& Data() const { return m_Data; }

private:
    void Header(std::string_view field, std::string_view type);
    void Str(std::string_view s);
    void Raw(const void* p, size_t n, size_t width);

    uint32_t m_Num = 0;
    std::string m_Data;
};

} // namespace rb::server
