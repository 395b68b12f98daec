#pragma once

#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace rb::server {

// A small HTTP/1.1 server on one io thread: POST requests to a few paths, each answered from its body by a
// handler, one request per connection. Event driven, so a peer that sends slowly holds a socket and a few
// kilobytes rather than a thread, and however many do so, from however few addresses, the others are served;
// each connection has a deadline for its whole request and answer, so it cannot hold even that for long.
class HttpServer {
public:
    // The HTTP status to answer with; the reply is sent as JSON.
    using Handler = std::function<int(const std::string& body, std::string& reply)>;

    struct Limits {
        int64_t DeadlineMs = 5000; // from the accept to the last byte of the answer
        size_t MaxHeadBytes = 8 * 1024;
        size_t MaxBodyBytes = 64 * 1024;
    };

    explicit HttpServer(Limits limits) : m_Limits(limits) {}
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before Start.
    void Post(const std::string& path, Handler handler) { m_Routes[path] = std::move(handler); }
    // Binds host:port (0 picks a free port) and serves on its own thread.
    bool Start(const std::string& host, uint16_t port, std::string& error);
    void Stop();
    uint16_t Port() const { return m_Port; }

private:
    class Exchange;

    void Accept();

    Limits m_Limits;
    std::map<std::string, Handler> m_Routes;
    asio::io_context m_Io;
    asio::ip::tcp::acceptor m_Acceptor{m_Io};
    asio::steady_timer m_AcceptRetry{m_Io};
    std::thread m_Thread;
    uint16_t m_Port = 0;
};

} // namespace rb::server
