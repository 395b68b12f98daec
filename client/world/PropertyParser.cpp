#include "world/PropertyParser.h"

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

std::string_view PropertyParser::ReadCutStr(std::size_t size, std::string& spill) {
    spill = ReadRaw(size);
    return spill;
}

std::optional<std::string> PropertyParser::ReadBytes() {
    const std::size_t length = ReadUInt16();
    if (length == 0 || length > m_Data.size()) {
        return std::nullopt;
    }
    return ReadRaw(length);
}

} // namespace rb
