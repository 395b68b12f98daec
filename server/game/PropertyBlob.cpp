#include "server/game/PropertyBlob.h"

#include <algorithm>
#include <cstring>

namespace rb::server {

void PropertyBlob::Str(std::string_view s) {
    // The length field holds 16 bits; longer texts are cut rather than corrupting the records after them.
    const size_t n = std::min<size_t>(s.size(), 0xFFFF);
    m_Data.push_back(static_cast<char>(n & 0xFF));
    m_Data.push_back(static_cast<char>((n >> 8) & 0xFF));
    m_Data.append(s.data(), n);
}

void PropertyBlob::Raw(const void* p, size_t n, size_t width) {
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    for (size_t i = 0; i < width; ++i) {
        m_Data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void PropertyBlob::Header(std::string_view field, std::string_view type) {
    ++m_Num;
    Str(field);
    Str(type);
}

void PropertyBlob::AddString(std::string_view field, std::string_view value) {
    Header(field, "string");
    Str(value);
}

void PropertyBlob::AddBool(std::string_view field, bool value) {
    Header(field, "bool");
    m_Data.push_back(value ? 1 : 0);
}

void PropertyBlob::AddUInt32(std::string_view field, uint32_t value) {
    Header(field, "uint32");
    Raw(&value, sizeof value, 4);
}

void PropertyBlob::AddInt64(std::string_view field, int64_t value) {
    Header(field, "int64");
    Raw(&value, sizeof value, 8);
}

void PropertyBlob::AddUInt64(std::string_view field, uint64_t value) {
    Header(field, "uint64");
    Raw(&value, sizeof value, 8);
}

void PropertyBlob::AddFloat(std::string_view field, float value) {
    Header(field, "float32");
    Raw(&value, sizeof value, 4);
}

} // namespace rb::server
