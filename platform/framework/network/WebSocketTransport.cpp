#include "framework/network/WebSocketTransport.h"

#include <emscripten.h>
#include <emscripten/websocket.h>

#include "engine/Log.h"
#include "engine/WakeSignal.h"

namespace rb::framework {

struct WebSocketTransport::Connection {
    EMSCRIPTEN_WEBSOCKET_T Socket = 0;
    std::string Url;
    bool bOpen = false;
    // Told once: a connection ends in one connect error or one close.
    bool bEnded = false;
    std::vector<Happening> Happenings;

    void End(Happening happening) {
        if (bEnded) {
            return;
        }
        bEnded = true;
        Happenings.push_back(std::move(happening));
        engine::WakeSignal::Notify();
    }
};

namespace {

INetworkTransport::Happening Failed(const std::string& url) {
    INetworkTransport::Happening happening;
    happening.What = INetworkTransport::Happening::Kind::Error;
    happening.ErrorCode = NetworkErrorCode::ConnectError;
    happening.ErrorMessage = "Cannot connect to " + url + ".";
    return happening;
}

} // namespace

WebSocketTransport::WebSocketTransport() = default;

WebSocketTransport::~WebSocketTransport() {
    while (!m_Connections.empty()) {
        Close(m_Connections.begin()->first);
    }
}

std::string WebSocketTransport::Url(bool bSecurePage, const std::string& ipAddress, int port) {
    return std::string(bSecurePage ? "wss://" : "ws://") + ipAddress + ":" + std::to_string(port) + "/gateway";
}

void WebSocketTransport::Connect(const std::string& channel, const std::string& ipAddress, int port) {
    Close(channel);
    auto connection = std::make_unique<Connection>();
    Connection* raw = connection.get();
    const bool bSecure = EM_ASM_INT({ return location.protocol == "https:" ? 1 : 0; }) != 0;
    raw->Url = Url(bSecure, ipAddress, port);
    m_Connections[channel] = std::move(connection);

    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = raw->Url.c_str();
    attributes.protocols = "binary";
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        raw->End(Failed(raw->Url));
        return;
    }
    raw->Socket = socket;
    emscripten_websocket_set_onopen_callback(socket, raw, [](int, const EmscriptenWebSocketOpenEvent*, void* data) {
        auto* self = static_cast<Connection*>(data);
        self->bOpen = true;
        self->Happenings.push_back({.What = Happening::Kind::Connected});
        engine::WakeSignal::Notify();
        return EM_TRUE;
    });
    emscripten_websocket_set_onmessage_callback(
        socket, raw, [](int, const EmscriptenWebSocketMessageEvent* event, void* data) {
            auto* self = static_cast<Connection*>(data);
            // The door speaks binary only; a text message is not the protocol and ends the connection as TCP
            // garbage would, through the channel's own frame checks.
            self->Happenings.push_back(
                {.What = Happening::Kind::Bytes,
                 .Bytes = std::string(reinterpret_cast<const char*>(event->data), event->numBytes)});
            engine::WakeSignal::Notify();
            return EM_TRUE;
        });
    emscripten_websocket_set_onerror_callback(socket, raw, [](int, const EmscriptenWebSocketErrorEvent*, void* data) {
        auto* self = static_cast<Connection*>(data);
        // After the open the browser follows an error with a close, which tells the end.
        if (!self->bOpen) {
            self->End(Failed(self->Url));
        }
        return EM_TRUE;
    });
    emscripten_websocket_set_onclose_callback(socket, raw, [](int, const EmscriptenWebSocketCloseEvent*, void* data) {
        auto* self = static_cast<Connection*>(data);
        self->End(self->bOpen ? Happening{.What = Happening::Kind::PeerClosed} : Failed(self->Url));
        return EM_TRUE;
    });
}

void WebSocketTransport::Write(const std::string& channel, int, std::string_view bytes) {
    auto found = m_Connections.find(channel);
    if (found == m_Connections.end() || !found->second->bOpen || found->second->bEnded) {
        return;
    }
    Connection& connection = *found->second;
    if (emscripten_websocket_send_binary(connection.Socket, const_cast<char*>(bytes.data()),
                                         static_cast<uint32_t>(bytes.size())) != EMSCRIPTEN_RESULT_SUCCESS) {
        connection.End({.What = Happening::Kind::Error,
                        .ErrorCode = NetworkErrorCode::SendError,
                        .ErrorMessage = "Cannot send on " + connection.Url + "."});
    }
}

std::vector<INetworkTransport::Happening> WebSocketTransport::Read(const std::string& channel) {
    auto found = m_Connections.find(channel);
    if (found == m_Connections.end()) {
        return {};
    }
    return std::exchange(found->second->Happenings, {});
}

void WebSocketTransport::Close(const std::string& channel) {
    auto found = m_Connections.find(channel);
    if (found == m_Connections.end()) {
        return;
    }
    if (found->second->Socket > 0) {
        // Deleting drops the callbacks with the handle, so none reaches the connection freed below.
        emscripten_websocket_close(found->second->Socket, 1000, "closed");
        emscripten_websocket_delete(found->second->Socket);
    }
    m_Connections.erase(found);
}

} // namespace rb::framework
