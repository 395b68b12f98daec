#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/network/INetworkTransport.h"

namespace rb::framework {

// The browser's socket beneath the TCP channels: each channel's connection is a WebSocket to the page's web door at
// ws://host:port/gateway (wss from an https page), carrying the same frames as TCP, one frame a binary message.
// The browser calls back on the page's one thread between frames; what it tells waits here until the channel's
// update reads it.
class WebSocketTransport : public INetworkTransport {
public:
    WebSocketTransport();
    ~WebSocketTransport() override;

    void Connect(const std::string& channel, const std::string& ipAddress, int port) override;
    void Write(const std::string& channel, int messageId, std::string_view bytes) override;
    std::vector<Happening> Read(const std::string& channel) override;
    void Close(const std::string& channel) override;

    // The address of the door's WebSocket for a gateway address; the scheme follows the page's.
    static std::string Url(bool bSecurePage, const std::string& ipAddress, int port);

private:
    struct Connection;
    std::map<std::string, std::unique_ptr<Connection>> m_Connections;
};

} // namespace rb::framework
