#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rb::framework {

// A read cursor over bytes the channel already holds. It replaces std::istream on the receive path: building an
// istream costs a locale copy per frame, and reading through one copies every byte a second time, where a
// decoder can parse a view of the bytes in place.
class ByteStream {
public:
    explicit ByteStream(std::string_view bytes) : m_Bytes(bytes) {}

    std::size_t Remaining() const { return m_Bytes.size() - m_Offset; }

    // The next `size` bytes, in place: valid as long as the bytes the stream was made over.
    std::string_view Read(std::size_t size) {
        if (size > Remaining()) {
            throw std::runtime_error("frame ended after " + std::to_string(Remaining()) + " of " +
                                     std::to_string(size) + " bytes");
        }
        const std::string_view part = m_Bytes.substr(m_Offset, size);
        m_Offset += size;
        return part;
    }

private:
    std::string_view m_Bytes;
    std::size_t m_Offset = 0;
};

} // namespace rb::framework
