#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // The readers run a few times a record, so the whole-bytes case is defined here, where it inlines.
    // 2-byte length, then that many bytes of UTF-8.
    std::string ReadStr() {
        std::string spill;
        return std::string(ReadStrView(spill));
    }
    // The same, seen in place where the data holds all of it; a string cut short by the end of the data is
    // copied into spill with its missing tail as zeros, as ReadStr gives it.
    std::string_view ReadStrView(std::string& spill) {
        const std::size_t size = ReadUInt16();
        if (Holds(size)) [[likely]] {
            const std::string_view text(m_Data.data() + m_Position, size);
            m_Position += size;
            return text;
        }
        const std::string_view text = ReadCut(m_Data, m_Position, size, spill);
        m_Position += size;
        return text;
    }
    bool ReadBool() { return ReadUInt8() != 0; }
    std::uint8_t ReadUInt8() { return Read<std::uint8_t>(); }
    std::uint16_t ReadUInt16() { return Read<std::uint16_t>(); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    std::uint32_t ReadUInt32() { return Read<std::uint32_t>(); }
    // memcpy, not std::bit_cast: the browser build's C++ library lacks it.
    float ReadFloat32() {
        const std::uint32_t bits = ReadUInt32();
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::uint64_t ReadUInt64() { return Read<std::uint64_t>(); }
    // A value of the field's own kind read into it, as the blob's type name of that kind gives it; a string keeps
    // the field's buffer.
    static void ReadInto(PropertyParser& parser, bool& field) { field = parser.ReadBool(); }
    static void ReadInto(PropertyParser& parser, std::uint8_t& field) { field = parser.ReadUInt8(); }
    static void ReadInto(PropertyParser& parser, std::int32_t& field) { field = parser.ReadInt32(); }
    static void ReadInto(PropertyParser& parser, std::uint32_t& field) { field = parser.ReadUInt32(); }
    static void ReadInto(PropertyParser& parser, std::int64_t& field) {
        field = static_cast<std::int64_t>(parser.ReadUInt64());
    }
    static void ReadInto(PropertyParser& parser, std::uint64_t& field) { field = parser.ReadUInt64(); }
    static void ReadInto(PropertyParser& parser, float& field) { field = parser.ReadFloat32(); }
    static void ReadInto(PropertyParser& parser, std::string& field) {
        std::string spill;
        field.assign(parser.ReadStrView(spill));
    }
    // 2-byte length, then that many bytes; none for length 0 or a length beyond the whole data.
    std::optional<std::string> ReadBytes();

    // The next `size` bytes in place, or nothing when the data holds fewer; Skip steps over them.
    std::string_view Peek(std::size_t size) const {
        return Holds(size) ? std::string_view(m_Data.data() + m_Position, size) : std::string_view();
    }
    void Skip(std::size_t size) { m_Position += size; }

    std::size_t Position() const { return m_Position; }
    bool Exhausted() const { return m_Position >= m_Data.size(); }

private:
    // The next `size` bytes are all in the data. One comparison: past the end, the difference wraps to a negative.
    bool Holds(std::size_t size) const {
        return static_cast<std::ptrdiff_t>(m_Data.size() - m_Position) >= static_cast<std::ptrdiff_t>(size);
    }
    template <class T>
    T Read() {
        if (std::endian::native == std::endian::little && Holds(sizeof(T))) [[likely]] {
            T value;
            std::memcpy(&value, m_Data.data() + m_Position, sizeof(T));
            m_Position += sizeof(T);
            return value;
        }
        const auto value = static_cast<T>(ReadLittleEndian(m_Data, m_Position, sizeof(T)));
        m_Position += sizeof(T);
        return value;
    }
    // The cut-short cases, out of line. They take the cursor by value and leave moving it to the caller: a parser
    // whose address never leaves the inlined readers keeps its cursor in a register.
    static std::uint64_t ReadLittleEndian(std::string_view data, std::size_t position, int size);
    static std::string ReadRaw(std::string_view data, std::size_t position, std::size_t size);
    static std::string_view ReadCut(std::string_view data, std::size_t position, std::size_t size, std::string& spill);

    std::string_view m_Data;
    std::size_t m_Position = 0;
};

} // namespace rb
