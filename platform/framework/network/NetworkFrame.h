#pragma once

#include <chrono>
#include <string_view>

namespace rb::framework {

class INetworkChannel;

// One frame as it crossed a channel's socket, head and body, for whoever watches the wire: a session recorder,
// a protocol inspector.
struct NetworkFrame {
    enum class Direction { Sent, Received };
    // A received frame that decoded to no packet (unknown, or its body refused) has no id the channel knows.
    static constexpr int NoMessageId = -1;

    const INetworkChannel* Channel = nullptr;
    Direction Way = Direction::Sent;
    // Sent frames when serialised, received ones when the last of their bytes arrived.
    std::chrono::steady_clock::time_point Time;
    int MessageId = NoMessageId;
    // Valid during the tap's call only.
    std::string_view Bytes;
};

} // namespace rb::framework
