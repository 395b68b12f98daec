#pragma once

#include <asio.hpp>
#include <cstdint>
#include <string>

namespace rb::server {

// Opens the acceptor on host:port (0 picks a free port; "localhost" is the IPv4 loopback) and listens. False,
// with the reason in error naming the service `what`, when the host is no address or the port cannot be had.
bool Listen(asio::ip::tcp::acceptor& acceptor, const std::string& what, const std::string& host, uint16_t port,
            std::string& error);

} // namespace rb::server
