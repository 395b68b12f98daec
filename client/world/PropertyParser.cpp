/*
 * The slower paths of the parser, for reads that run past the end of the data, plus ReadBytes.
 */
#include "world/PropertyParser.h"

namespace rb {

// Bytes 34 12 (hex) give 0x1234; with the second one missing, 0x34.
std::uint64_t PropertyParser::ReadLittleEndian(std::string_view data, std::size_t position, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i, ++position) {
        if (position < data.size()) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[position])) << (8 * i);
        }
    }
    return value;
}

std::string PropertyParser::ReadRaw(std::string_view data, std::size_t position, std::size_t size) {
    std::string text;
    // substr throws for a position beyond the end, so such a read skips it and yields only zeros.
    if (position < data.size()) {
        text = data.substr(position, size);
    }
    // The missing tail reads as zero bytes, like every other reader.
    text.resize(size, '\0');
    return text;
}

// The view points into spill, which must outlive it unchanged.
std::string_view PropertyParser::ReadCut(std::string_view data, std::size_t position, std::size_t size,
                                         std::string& spill) {
    spill = ReadRaw(data, position, size);
    return spill;
}

std::optional<std::string> PropertyParser::ReadBytes() {
    const std::size_t length = ReadUInt16();
    // The limit is the whole data, not the rest: in a 10-byte blob, length 9 read at position 0
    // passes and yields 8 real bytes and one zero. A rejected length has still been consumed.
    if (length == 0 || length > m_Data.size()) {
        return std::nullopt;
    }
    std::string bytes = ReadRaw(m_Data, m_Position, length);
    m_Position += length;
    return bytes;
}

} // namespace rb
