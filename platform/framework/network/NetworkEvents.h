#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

class INetworkChannel;

// Channel events, fired queued through the event component.
enum class NetworkErrorCode { Unknown, ConnectError, SendError, ReceiveError, SerializeError, DeserializeError };

struct NetworkConnectedEventArgs : GameEventArgsWithUserData<100> {
    INetworkChannel* Channel = nullptr;
};

struct NetworkClosedEventArgs : GameEventArgsOf<101> {
    INetworkChannel* Channel = nullptr;
    // The peer ended the connection; false when the channel's own Close did.
    bool ClosedByPeer = false;
};

struct NetworkErrorEventArgs : GameEventArgsOf<102> {
    INetworkChannel* Channel = nullptr;
    NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
    std::string ErrorMessage;
};

struct NetworkCustomErrorEventArgs : GameEventArgsOf<103> {
    INetworkChannel* Channel = nullptr;
    std::any CustomErrorData;
};

} // namespace rb::framework
