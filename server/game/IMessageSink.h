#pragma once

#include "server/gateway/Frame.h"

#include <cstdint>

namespace rb::server {

// Where the game state's outgoing frames go: the gateway in the server, a recorder in tests. Frames are
// addressed by player database id; a player without a connection is never addressed.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void Deliver(uint64_t playerId, const Frame::Bytes& frame) = 0;
};

} // namespace rb::server
