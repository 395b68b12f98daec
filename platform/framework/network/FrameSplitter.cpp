#include "framework/network/FrameSplitter.h"

#include <algorithm>
#include <cstring>

namespace rb::framework {

FrameSplitter::FrameSplitter(std::size_t headLength, std::size_t readSize)
    : m_HeadLength(headLength), m_ReadSize(std::max<std::size_t>(readSize, 1)), m_Buffer(m_ReadSize) {}

std::span<char> FrameSplitter::FreeSpace() {
    if (m_Begin == m_End) {
        // Nothing is buffered: starting over at the front costs nothing.
        m_Begin = 0;
        m_End = 0;
    }
    const std::size_t room = std::max<std::size_t>(m_ReadSize / 4, 1);
    const std::size_t awaited = m_BodyLength == kNoBody ? 0 : m_BodyLength;
    // The partial frame moves to the front only when the tail is short of a useful read or of the awaited body,
    // so most reads move nothing.
    if (m_Begin > 0 && (m_Buffer.size() - m_End < room || m_Begin + awaited > m_Buffer.size())) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Begin, Buffered());
        m_End -= m_Begin;
        m_Begin = 0;
    }
    // A body longer than the buffer gets room for all of it, so it arrives in as few reads as it can.
    const std::size_t wanted = std::max(m_End + room, m_Begin + awaited);
    if (m_Buffer.size() < wanted) {
        m_Buffer.resize(std::max(wanted, m_Buffer.size() * 2));
    } else if (m_End == 0 && m_Buffer.size() > m_ReadSize && wanted <= m_ReadSize) {
        // The large frame is gone: give its memory back.
        m_Buffer.resize(m_ReadSize);
        m_Buffer.shrink_to_fit();
    }
    return {m_Buffer.data() + m_End, m_Buffer.size() - m_End};
}

} // namespace rb::framework
