#include "world/PropertyParser.h"

#include <bit>

namespace rb {

std::uint64_t PropertyParser::ReadLittleEndian(int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i, ++m_Position) {
        if (m_Position < m_Data.size()) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_Data[m_Position])) << (8 * i);
        }
    }
    return value;
}

std::string PropertyParser::ReadRaw(std::size_t size) {
    std::string text;
    if (m_Position < m_Data.size()) {
        text = m_Data.substr(m_Position, size);
    }
    // The missing tail reads as zero bytes, like every other reader.
    text.resize(size, '\0');
    m_Position += size;
    return text;
}

std::string PropertyParser::ReadStr() {
    return ReadRaw(ReadUInt16());
}

std::string_view PropertyParser::ReadStrView(std::string& spill) {
    const std::size_t size = ReadUInt16();
    if (m_Position <= m_Data.size() && size <= m_Data.size() - m_Position) {
        const std::string_view text = m_Data.substr(m_Position, size);
        m_Position += size;
        return text;
    }
    spill = ReadRaw(size);
    return spill;
}

bool PropertyParser::ReadBool() {
    return ReadUInt8() != 0;
}

std::uint8_t PropertyParser::ReadUInt8() {
    return static_cast<std::uint8_t>(ReadLittleEndian(BOOLLEN));
}

std::uint16_t PropertyParser::ReadUInt16() {
    return static_cast<std::uint16_t>(ReadLittleEndian(INT16LEN));
}

std::int32_t PropertyParser::ReadInt32() {
    return static_cast<std::int32_t>(ReadUInt32());
}

std::uint32_t PropertyParser::ReadUInt32() {
    return static_cast<std::uint32_t>(ReadLittleEndian(INTLEN));
}

float PropertyParser::ReadFloat32() {
    return std::bit_cast<float>(ReadUInt32());
}

std::uint64_t PropertyParser::ReadUInt64() {
    return ReadLittleEndian(INT64LEN);
}

std::optional<std::string> PropertyParser::ReadBytes() {
    const std::size_t length = ReadUInt16();
    if (length == 0 || length > m_Data.size()) {
        return std::nullopt;
    }
    return ReadRaw(length);
}

} // namespace rb
