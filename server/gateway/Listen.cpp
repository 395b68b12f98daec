#include "server/gateway/Listen.h"

namespace rb::server {

bool Listen(asio::ip::tcp::acceptor& acceptor, const std::string& what, const std::string& host, uint16_t port,
            std::string& error) {
    std::error_code ec;
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        error = what + " host is not an IP address: " + host;
        return false;
    }
    const asio::ip::tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = what + " cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        std::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    return true;
}

} // namespace rb::server
