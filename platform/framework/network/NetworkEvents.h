#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

class INetworkChannel;

// Channel events, fired queued through the event component. Framework event ids stay clear of the client's
// own (601-708) and of message ids (10000-10098).
enum class NetworkErrorCode { Unknown, ConnectError, SendError, ReceiveError, SerializeError, DeserializeError };

struct NetworkConnectedEventArgs : GameEventArgs {
    static constexpr int EventId = 100;
    int Id() const override { return EventId; }
    INetworkChannel* Channel = nullptr;
    std::any UserData;
};

struct NetworkClosedEventArgs : GameEventArgs {
    static constexpr int EventId = 101;
    int Id() const override { return EventId; }
    INetworkChannel* Channel = nullptr;
    // The peer ended the connection; false when the channel's own Close did.
    bool ClosedByPeer = false;
};

struct NetworkErrorEventArgs : GameEventArgs {
    static constexpr int EventId = 102;
    int Id() const override { return EventId; }
    INetworkChannel* Channel = nullptr;
    NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
    std::string ErrorMessage;
};

struct NetworkCustomErrorEventArgs : GameEventArgs {
    static constexpr int EventId = 103;
    int Id() const override { return EventId; }
    INetworkChannel* Channel = nullptr;
    std::any CustomErrorData;
};

} // namespace rb::framework
