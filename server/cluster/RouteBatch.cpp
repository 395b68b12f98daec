#include "server/cluster/RouteBatch.h"

#include <cstring>
#include <vector>

namespace rb::server {

namespace {

template <typename T>
void Append(std::string& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
    }
}

template <typename T>
bool Take(std::string_view& in, T& v) {
    if (in.size() < sizeof(T)) {
        return false;
    }
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        x |= static_cast<uint64_t>(static_cast<uint8_t>(in[i])) << (8 * i);
    }
    v = static_cast<T>(x);
    in.remove_prefix(sizeof(T));
    return true;
}

} // namespace

RouteBatch::RouteBatch(uint32_t sender) : m_Sender(sender) {
    Clear();
}

void RouteBatch::Clear() {
    m_Data.clear();
    Append(m_Data, m_Sender);
    m_Records = 0;
    m_Frames = 0;
    m_FrameIndex.clear();
}

void RouteBatch::Head(Kind kind, uint64_t player, uint32_t value) {
    Append(m_Data, static_cast<uint8_t>(kind));
    Append(m_Data, player);
    Append(m_Data, value);
    ++m_Records;
}

void RouteBatch::Put(std::string_view bytes) {
    Append(m_Data, static_cast<uint32_t>(bytes.size()));
    m_Data.append(bytes);
}

void RouteBatch::AddConnect(uint64_t player, uint32_t source) {
    Head(Connect, player, source);
}

void RouteBatch::AddDisconnect(uint64_t player) {
    Head(Disconnect, player, 0);
}

void RouteBatch::AddRequest(uint64_t player, uint16_t id, std::string_view body) {
    Head(Request, player, id);
    Put(body);
}

void RouteBatch::AddDeliver(uint64_t player, const Frame::Bytes& frame) {
    auto [it, fresh] = m_FrameIndex.emplace(frame.get(), m_Frames);
    if (fresh) {
        Head(Frame, 0, m_Frames++);
        Put(*frame);
    }
    Head(Deliver, player, it->second);
}

bool RouteBatch::Read(std::string_view data, uint32_t& sender, const std::function<void(const Record&)>& each) {
    if (!Take(data, sender)) {
        return false;
    }
    std::vector<std::string_view> frames;
    while (!data.empty()) {
        Record r;
        uint8_t kind = 0;
        if (!Take(data, kind) || !Take(data, r.Player) || !Take(data, r.Value)) {
            return false;
        }
        r.Type = static_cast<Kind>(kind);
        if (r.Type == Request || r.Type == Frame) {
            uint32_t length = 0;
            if (!Take(data, length) || data.size() < length) {
                return false;
            }
            r.Bytes = data.substr(0, length);
            data.remove_prefix(length);
        }
        switch (r.Type) {
        case Frame:
            frames.push_back(r.Bytes);
            continue; // a deliver hands it on
        case Deliver:
            if (r.Value >= frames.size()) {
                return false;
            }
            r.Bytes = frames[r.Value];
            break;
        case Connect:
        case Disconnect:
        case Request:
            break;
        default:
            return false;
        }
        each(r);
    }
    return true;
}

} // namespace rb::server
