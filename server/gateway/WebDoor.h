#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rb::server {

// The development server's web door, off unless asked for: one port, loopback by default, that serves the page
// (GET of the files in one folder, nothing outside it), answers the login service for it (POST /srvinfo and
// /login, same origin), and takes its WebSocket connections at /gateway. Each WebSocket is relayed to the gateway
// over loopback TCP, so the gateway checks its frames exactly as it checks a TCP client's (verification deadline,
// lengths, fields); the door itself refuses what is not one whole frame in one binary message, text messages and
// messages over the gateway's frame limit, by closing that connection.
//
// Compiled as C++17: Debian's websocketpp does not build as C++20. Its own thread runs one io_context.
class WebDoor {
public:
    struct Options {
        std::string Host = "127.0.0.1";
        // 0 picks a free port.
        uint16_t Port = 0;
        std::string PageFolder;
        std::string GatewayHost = "127.0.0.1";
        uint16_t GatewayPort = 0;
        // The gateway's largest frame length (the 24-bit length field's value).
        uint32_t MaxFrameLength = 0xFFFFFF;
        // A login request's body; a longer one is refused.
        std::size_t MaxBodyBytes = 64 * 1024;
        // The login service: a POST's path ("/srvinfo", "/login") and body; answers the HTTP status and fills reply.
        std::function<int(const std::string& path, const std::string& body, std::string& reply)> Login;
    };

    WebDoor();
    ~WebDoor();
    WebDoor(const WebDoor&) = delete;
    WebDoor& operator=(const WebDoor&) = delete;

    bool Start(Options options, std::string& error);
    void Stop();
    uint16_t Port() const;

    // The file a GET of `target` ("/x.js?v=1") serves under `folder`, or empty when it names nothing inside it
    // (a climb out with "..", an encoded one, a NUL). "/" is the page.
    static std::string FileFor(const std::string& folder, const std::string& target);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace rb::server
