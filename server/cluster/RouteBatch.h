#pragma once

#include "server/gateway/Frame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rb::server {

// The traffic between the gateway and one game process, a round's worth in one message. To a game process:
// players arriving and leaving, and their requests as the gateway decoded them. To the gateway: frames for
// players; a frame sent to many (a cell's broadcast) travels once. Little-endian:
//   u32 sender (the game process's index; 0 from the gateway), then records of u8 kind, u64 player, u32 value,
//   and for a request or a frame u32 length and the bytes. A deliver's value is the index of a frame earlier in
//   the batch; a connect's the verification's source; a request's the message id.
class RouteBatch {
public:
    enum Kind : uint8_t { Connect = 1, Disconnect = 2, Request = 3, Frame = 4, Deliver = 5 };
    struct Record {
        Kind Type = Connect;
        uint64_t Player = 0;
        uint32_t Value = 0;
        std::string_view Bytes; // a request's body; a deliver's whole frame
    };

    explicit RouteBatch(uint32_t sender = 0);

    void AddConnect(uint64_t player, uint32_t source);
    void AddDisconnect(uint64_t player);
    void AddRequest(uint64_t player, uint16_t id, std::string_view body);
    void AddDeliver(uint64_t player, const Frame::Bytes& frame);

    bool Empty() const { return m_Records == 0; }
    size_t Size() const { return m_Data.size(); }
    const std::string& Data() const { return m_Data; }
    void Clear();

    // Calls each record in order; false (after the records before it) at the first one that does not read.
    static bool Read(std::string_view data, uint32_t& sender, const std::function<void(const Record&)>& each);

private:
    void Head(Kind kind, uint64_t player, uint32_t value);
    void Put(std::string_view bytes);

    uint32_t m_Sender;
    std::string m_Data;
    size_t m_Records = 0;
    uint32_t m_Frames = 0;
    std::unordered_map<const std::string*, uint32_t> m_FrameIndex; // a shared frame's bytes, sent once
};

} // namespace rb::server
