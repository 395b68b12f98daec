#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

// Little-endian readers over a property blob. Bytes missing at the end read as zero, so a short blob never
// reads past its data; Exhausted() tells a caller that nothing real is left.
class PropertyParser {
public:
    static constexpr int BOOLLEN = 1;
    static constexpr int STRLEN = 2;
    static constexpr int INT16LEN = 2;
    static constexpr int INTLEN = 4;
    static constexpr int DOUBLELEN = 8;
    static constexpr int INT64LEN = 8;

    explicit PropertyParser(std::string_view data) : m_Data(data) {}

    // 2-byte length, then that many bytes of UTF-8.
    std::string ReadStr();
    // The same, seen in place where the data holds all of it; a string cut short by the end of the data is
    // copied into spill with its missing tail as zeros, as ReadStr gives it.
    std::string_view ReadStrView(std::string& spill);
    bool ReadBool();
    std::uint8_t ReadUInt8();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    float ReadFloat32();
    std::uint64_t ReadUInt64();
    // 2-byte length, then that many bytes; none for length 0 or a length beyond the whole data.
    std::optional<std::string> ReadBytes();

    std::size_t Position() const { return m_Position; }
    bool Exhausted() const { return m_Position >= m_Data.size(); }

private:
    std::uint64_t ReadLittleEndian(int size);
    std::string ReadRaw(std::size_t size);

    std::string_view m_Data;
    std::size_t m_Position = 0;
};

} // namespace rb
