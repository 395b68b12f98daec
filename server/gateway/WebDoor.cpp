#include "server/gateway/WebDoor.h"

// websocketpp still names Asio's io_service.
#undef ASIO_NO_DEPRECATED
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#define _WEBSOCKETPP_CPP11_STL_
#include <cctype>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "Wire.h"

namespace rb::server {

namespace {

using Endpoint = websocketpp::server<websocketpp::config::asio>;
using Handle = websocketpp::connection_hdl;
namespace close_code = websocketpp::close::status;

const char* ContentType(const std::string& path) {
    static const std::map<std::string, const char*> types = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
        {".data", "application/octet-stream"}, {".png", "image/png"},      {".ico", "image/x-icon"},
    };
    const auto found = types.find(std::filesystem::path(path).extension().string());
    return found == types.end() ? "application/octet-stream" : found->second;
}

// One relayed WebSocket: the gateway's TCP connection and what waits to go each way.
struct Relay {
    explicit Relay(asio::io_context& io) : Socket(io) {}
    asio::ip::tcp::socket Socket;
    bool bConnected = false;
    bool bClosed = false;
    // Whole frames from the page, waiting for the connect or for the write before them.
    std::deque<std::string> ToGateway;
    bool bWriting = false;
    // Bytes from the gateway not yet a whole frame.
    std::string FromGateway;
    std::array<char, 16 * 1024> ReadBuffer{};
};

} // namespace

struct WebDoor::Impl {
    Options Settings;
    Endpoint Server;
    std::thread Thread;
    uint16_t BoundPort = 0;
    std::map<Handle, std::shared_ptr<Relay>, std::owner_less<Handle>> Relays;

    void OnHttp(Handle handle);
    bool OnValidate(Handle handle);
    void OnOpen(Handle handle);
    void OnMessage(Handle handle, Endpoint::message_ptr message);
    void OnClose(Handle handle);
    void Refuse(Handle handle, close_code::value code, const std::string& why);
    void WriteGateway(Handle handle, const std::shared_ptr<Relay>& relay);
    void ReadGateway(Handle handle, const std::shared_ptr<Relay>& relay);
    void EndRelay(Handle handle, const std::string& why, close_code::value code = close_code::going_away);
};

WebDoor::WebDoor() : m_Impl(std::make_unique<Impl>()) {}

WebDoor::~WebDoor() {
    Stop();
}

std::string WebDoor::FileFor(const std::string& folder, const std::string& target) {
    std::string path = target.substr(0, target.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2])) != 0) {
            decoded.push_back(static_cast<char>(std::stoi(std::string(path.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    if (decoded.empty() || decoded.front() != '/' || decoded.find('\0') != std::string::npos ||
        decoded.find('\\') != std::string::npos) {
        return {};
    }
    if (decoded == "/") {
        decoded = "/ringboard.html";
    }
    const std::filesystem::path relative = std::filesystem::path(decoded.substr(1)).lexically_normal();
    for (const auto& part : relative) {
        if (part == "..") {
            return {};
        }
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) {
        return {};
    }
    // A link inside the folder may still lead out of it: the resolved file must lie under the resolved folder.
    const std::filesystem::path file = std::filesystem::canonical(root / relative, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() ? file.string() : std::string();
}

bool WebDoor::Start(Options options, std::string& error) {
    Stop();
    Impl& impl = *m_Impl;
    impl.Settings = std::move(options);
    impl.Relays.clear();
    try {
        impl.Server.clear_access_channels(websocketpp::log::alevel::all);
        impl.Server.clear_error_channels(websocketpp::log::elevel::all);
        impl.Server.init_asio();
        impl.Server.set_reuse_addr(true);
        impl.Server.set_max_http_body_size(impl.Settings.MaxBodyBytes);
        // The largest whole frame the gateway takes: a longer message closes with "message too big".
        impl.Server.set_max_message_size(Wire::HeadLength + impl.Settings.MaxFrameLength);
        impl.Server.set_http_handler([&impl](Handle handle) { impl.OnHttp(handle); });
        impl.Server.set_validate_handler([&impl](Handle handle) { return impl.OnValidate(handle); });
        impl.Server.set_open_handler([&impl](Handle handle) { impl.OnOpen(handle); });
        impl.Server.set_message_handler(
            [&impl](Handle handle, Endpoint::message_ptr message) { impl.OnMessage(handle, std::move(message)); });
        impl.Server.set_close_handler([&impl](Handle handle) { impl.OnClose(handle); });
        impl.Server.set_fail_handler([&impl](Handle handle) { impl.OnClose(handle); });
        impl.Server.listen(asio::ip::tcp::endpoint(asio::ip::make_address(impl.Settings.Host), impl.Settings.Port));
        impl.Server.start_accept();
        std::error_code ec;
        impl.BoundPort = impl.Server.get_local_endpoint(ec).port();
    } catch (const std::exception& ex) {
        error = "web door cannot listen on " + impl.Settings.Host + ":" + std::to_string(impl.Settings.Port) + ": " +
                ex.what();
        m_Impl = std::make_unique<Impl>();
        return false;
    }
    impl.Thread = std::thread([&impl] { impl.Server.run(); });
    return true;
}

void WebDoor::Stop() {
    Impl& impl = *m_Impl;
    if (!impl.Thread.joinable()) {
        return;
    }
    asio::post(impl.Server.get_io_service(), [&impl] {
        std::error_code ignored;
        impl.Server.stop_listening(ignored);
        for (auto& [handle, relay] : impl.Relays) {
            relay->Socket.close(ignored);
        }
        impl.Relays.clear();
        impl.Server.stop();
    });
    impl.Thread.join();
    m_Impl = std::make_unique<Impl>();
}

uint16_t WebDoor::Port() const {
    return m_Impl->BoundPort;
}

void WebDoor::Impl::OnHttp(Handle handle) {
    Endpoint::connection_ptr connection = Server.get_con_from_hdl(handle);
    const std::string method = connection->get_request().get_method();
    const std::string target = connection->get_resource();
    const std::string path = target.substr(0, target.find('?'));
    if (method == "POST" && (path == "/srvinfo" || path == "/login") && Settings.Login) {
        std::string reply;
        const int status = Settings.Login(path, connection->get_request_body(), reply);
        connection->set_status(static_cast<websocketpp::http::status_code::value>(status));
        connection->append_header("Content-Type", "application/json");
        connection->set_body(reply);
        return;
    }
    if (method != "GET" && method != "HEAD") {
        connection->set_status(websocketpp::http::status_code::method_not_allowed);
        return;
    }
    const std::string file = WebDoor::FileFor(Settings.PageFolder, target);
    if (file.empty()) {
        spdlog::info("web door: {} {} is no file of the page; 404", method, target);
        connection->set_status(websocketpp::http::status_code::not_found);
        connection->set_body("not found\n");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    connection->set_status(websocketpp::http::status_code::ok);
    connection->append_header("Content-Type", ContentType(file));
    // A rebuilt page must be fetched again, not taken from the browser's cache.
    connection->append_header("Cache-Control", "no-cache");
    connection->set_body(method == "HEAD" ? std::string() : body.str());
}

bool WebDoor::Impl::OnValidate(Handle handle) {
    Endpoint::connection_ptr connection = Server.get_con_from_hdl(handle);
    if (connection->get_resource() != "/gateway") {
        connection->set_status(websocketpp::http::status_code::not_found);
        return false;
    }
    // The page asks for the "binary" subprotocol, and its WebSocket fails unless the answer names it.
    for (const std::string& protocol : connection->get_requested_subprotocols()) {
        if (protocol == "binary") {
            connection->select_subprotocol(protocol);
        }
    }
    return true;
}

void WebDoor::Impl::OnOpen(Handle handle) {
    auto relay = std::make_shared<Relay>(Server.get_io_service());
    Relays[handle] = relay;
    const asio::ip::tcp::endpoint gateway(asio::ip::make_address(Settings.GatewayHost), Settings.GatewayPort);
    relay->Socket.async_connect(gateway, [this, handle, relay](const std::error_code& error) {
        if (relay->bClosed) {
            return;
        }
        if (error) {
            EndRelay(handle, "the gateway is not there: " + error.message());
            return;
        }
        std::error_code ignored;
        relay->Socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        relay->bConnected = true;
        WriteGateway(handle, relay);
        ReadGateway(handle, relay);
    });
}

void WebDoor::Impl::OnMessage(Handle handle, Endpoint::message_ptr message) {
    const auto found = Relays.find(handle);
    if (found == Relays.end()) {
        return;
    }
    if (message->get_opcode() != websocketpp::frame::opcode::binary) {
        Refuse(handle, close_code::unsupported_data, "a text message; the gateway speaks binary frames only");
        return;
    }
    const std::string& bytes = message->get_payload();
    // One message is one whole frame: its length field must account for exactly the bytes that came.
    if (bytes.size() < Wire::HeadLength + Wire::IdLength ||
        Wire::HeadLength + Wire::ReadLength(bytes.data()) != bytes.size()) {
        Refuse(handle, close_code::protocol_error,
               "a message of " + std::to_string(bytes.size()) + " bytes that is not one whole frame");
        return;
    }
    found->second->ToGateway.push_back(bytes);
    WriteGateway(handle, found->second);
}

void WebDoor::Impl::OnClose(Handle handle) {
    const auto found = Relays.find(handle);
    if (found == Relays.end()) {
        return;
    }
    found->second->bClosed = true;
    std::error_code ignored;
    found->second->Socket.close(ignored);
    Relays.erase(found);
}

void WebDoor::Impl::Refuse(Handle handle, close_code::value code, const std::string& why) {
    spdlog::warn("web door: {}; closing", why);
    EndRelay(handle, why, code);
}

void WebDoor::Impl::EndRelay(Handle handle, const std::string& why, close_code::value code) {
    if (const auto found = Relays.find(handle); found != Relays.end()) {
        found->second->bClosed = true;
        std::error_code ignored;
        found->second->Socket.close(ignored);
        Relays.erase(found);
    }
    spdlog::info("web door: a page's connection ends: {}", why);
    // A close reason is at most 123 bytes.
    std::error_code ignored;
    Server.close(handle, code, why.substr(0, 120), ignored);
}

void WebDoor::Impl::WriteGateway(Handle handle, const std::shared_ptr<Relay>& relay) {
    if (!relay->bConnected || relay->bWriting || relay->bClosed || relay->ToGateway.empty()) {
        return;
    }
    relay->bWriting = true;
    asio::async_write(relay->Socket, asio::buffer(relay->ToGateway.front()),
                      [this, handle, relay](const std::error_code& error, std::size_t) {
                          relay->bWriting = false;
                          if (relay->bClosed) {
                              return;
                          }
                          if (error) {
                              EndRelay(handle, "the gateway took no more: " + error.message());
                              return;
                          }
                          relay->ToGateway.pop_front();
                          WriteGateway(handle, relay);
                      });
}

void WebDoor::Impl::ReadGateway(Handle handle, const std::shared_ptr<Relay>& relay) {
    relay->Socket.async_read_some(asio::buffer(relay->ReadBuffer), [this, handle, relay](const std::error_code& error,
                                                                                         std::size_t count) {
        if (relay->bClosed) {
            return;
        }
        if (error) {
            EndRelay(handle, error == asio::error::eof ? "the gateway closed the connection"
                                                       : "the gateway connection failed: " + error.message());
            return;
        }
        relay->FromGateway.append(relay->ReadBuffer.data(), count);
        // Whole frames only, one a message, as the page's channel sends them.
        std::size_t at = 0;
        while (relay->FromGateway.size() - at >= Wire::HeadLength) {
            const std::size_t whole = Wire::HeadLength + Wire::ReadLength(relay->FromGateway.data() + at);
            if (relay->FromGateway.size() - at < whole) {
                break;
            }
            std::error_code sendError;
            Server.send(handle, relay->FromGateway.data() + at, whole, websocketpp::frame::opcode::binary, sendError);
            if (sendError) {
                EndRelay(handle, "the page's connection failed: " + sendError.message());
                return;
            }
            at += whole;
        }
        relay->FromGateway.erase(0, at);
        ReadGateway(handle, relay);
    });
}

} // namespace rb::server
