#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rb::framework {

// Cuts the bytes received on a connection into frames, each a head of fixed length, which tells the length of
// the body, and that body. The socket reads as much as it has into FreeSpace, so one read serves many small
// frames where reading each head and body on its own cost two reads a frame.
class FrameSplitter {
public:
    explicit FrameSplitter(std::size_t headLength, std::size_t readSize = 64 * 1024);

    // Where the next read lands; never empty. Views handed out before are void afterwards.
    std::span<char> FreeSpace();
    void Received(std::size_t count) { m_End = std::min(m_End + count, m_Buffer.size()); }

    // Defined here, as they run once a frame and are little more than a comparison.
    // The next head, once whole, while no body is awaited.
    std::optional<std::string_view> NextHead() const {
        if (m_BodyLength != kNoBody || m_End - m_Begin < m_HeadLength) {
            return std::nullopt;
        }
        return std::string_view(m_Buffer.data() + m_Begin, m_HeadLength);
    }
    // The head just seen is taken; the next `length` bytes are its body.
    void ExpectBody(std::size_t length) {
        m_Begin += m_HeadLength;
        m_BodyLength = length;
    }
    // The awaited body, once whole; taken, so the next head follows.
    std::optional<std::string_view> NextBody() {
        // One comparison serves both questions: no awaited body reads as the longest one, which never fits.
        if (m_End - m_Begin < m_BodyLength) {
            return std::nullopt;
        }
        const std::string_view body(m_Buffer.data() + m_Begin, m_BodyLength);
        m_Begin += m_BodyLength;
        m_BodyLength = kNoBody;
        return body;
    }

    std::size_t Buffered() const { return m_End - m_Begin; }

private:
    // A sentinel rather than an optional: the state a frame reads and writes stays two words.
    static constexpr std::size_t kNoBody = static_cast<std::size_t>(-1);

    std::size_t m_HeadLength;
    std::size_t m_ReadSize;
    std::vector<char> m_Buffer;
    std::size_t m_Begin = 0;
    std::size_t m_End = 0;
    std::size_t m_BodyLength = kNoBody;
};

} // namespace rb::framework
