#pragma once

#include "server/game/IMessageSink.h"
#include "server/gateway/Frame.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rb::server::test {

// Frames by player, decoded.
struct Recorder final : IMessageSink {
    void Deliver(uint64_t playerId, const Frame::Bytes& frame) override { Frames[playerId].push_back(*frame); }
    // The last message of the kind sent to the player.
    template <class T>
    std::optional<T> Last(uint64_t pid, uint16_t id) const {
        const auto it = Frames.find(pid);
        if (it == Frames.end()) {
            return std::nullopt;
        }
        for (auto f = it->second.rbegin(); f != it->second.rend(); ++f) {
            if (Wire::ReadId(reinterpret_cast<const uint8_t*>(f->data()) + Wire::HeadLength) == id) {
                T message;
                if (message.ParseFromString(f->substr(Wire::HeadLength + Wire::IdLength))) {
                    return message;
                }
            }
        }
        return std::nullopt;
    }
    std::map<uint64_t, std::vector<std::string>> Frames;
};

// The ids of the frames sent to the player, in order.
inline std::vector<uint16_t> FrameIds(const Recorder& r, uint64_t pid) {
    std::vector<uint16_t> ids;
    if (auto it = r.Frames.find(pid); it != r.Frames.end()) {
        for (const auto& f : it->second) {
            ids.push_back(Wire::ReadId(reinterpret_cast<const uint8_t*>(f.data()) + Wire::HeadLength));
        }
    }
    return ids;
}

} // namespace rb::server::test
