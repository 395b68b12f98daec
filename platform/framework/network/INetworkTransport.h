#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/network/NetworkEvents.h"

namespace rb::framework {

// Stands in for the socket beneath every TCP channel (a recorded session played back): the channel still frames,
// decodes and dispatches what it reads, and serialises what it writes, but no socket is opened and no io thread
// runs. Everything is called on the main thread, from the channel's own calls and updates.
class INetworkTransport {
public:
    // What the peer did, read by the channel at its update.
    struct Happening {
        enum class Kind { Connected, Bytes, PeerClosed, Error } What = Kind::Bytes;
        std::string Bytes;
        NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
        std::string ErrorMessage;
    };

    virtual ~INetworkTransport() = default;
    // The channel asks to connect; the outcome comes as a Connected or Error happening.
    virtual void Connect(const std::string& channel, const std::string& ipAddress, int port) = 0;
    // One whole serialised packet the channel writes, with the packet's id.
    virtual void Write(const std::string& channel, int messageId, std::string_view bytes) = 0;
    // What happened since the last call, in order.
    virtual std::vector<Happening> Read(const std::string& channel) = 0;
    // The channel closed its end.
    virtual void Close(const std::string& channel) = 0;
};

} // namespace rb::framework
