// The login service's HTTP: what a request must be to be answered, and the deadline on a connection.
#include "server/gateway/HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace rb::server::test {
namespace {

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpServer::Limits limits;
        limits.DeadlineMs = 500;
        limits.MaxHeadBytes = 1024;
        limits.MaxBodyBytes = 64;
        m_Server = std::make_unique<HttpServer>(limits);
        m_Server->Post("/echo", [](const std::string& body, std::string& reply) {
            reply = body.empty() ? "{}" : body;
            return 200;
        });
        std::string error;
        ASSERT_TRUE(m_Server->Start("127.0.0.1", 0, error)) << error;
    }

    int Open() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_Server->Port());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    }

    // Everything the server sends until it closes, or until the wait runs out.
    static std::string ReadAll(int fd, std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + wait;
        for (char buf[4096];;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return got + "<no close>";
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                return got;
            }
            got.append(buf, static_cast<size_t>(n));
        }
    }

    std::string Exchange(const std::string& request) const {
        const int fd = Open();
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string got = ReadAll(fd);
        ::close(fd);
        return got;
    }

    std::unique_ptr<HttpServer> m_Server;
};

TEST_F(HttpServerTest, AnswersAWholePostToAKnownPathAndRefusesEverythingElseWithItsStatus) {
    const struct {
        const char* What;
        std::string Request;
        std::string Starts;
    } cases[] = {
        {"a post", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 200 OK\r\n"},
        {"names in any case", "POST /echo HTTP/1.0\r\ncontent-length:  2 \r\n\r\nhi", "HTTP/1.1 200 OK\r\n"},
        {"no body", "POST /echo HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
        {"a query", "POST /echo?x=1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi", "HTTP/1.1 200 OK\r\n"},
        {"a client that waits to send its body",
         "POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n", "HTTP/1.1 100 Continue\r\n\r\n"},
        {"another path", "POST /other HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 "},
        {"another method", "GET /echo HTTP/1.1\r\n\r\n", "HTTP/1.1 405 "},
        {"not a request line", "hello\r\n\r\n", "HTTP/1.1 400 "},
        {"not HTTP/1", "POST /echo HTTP/2\r\n\r\n", "HTTP/1.1 400 "},
        {"a line without a colon", "POST /echo HTTP/1.1\r\nHost\r\n\r\n", "HTTP/1.1 400 "},
        {"a folded line", "POST /echo HTTP/1.1\r\nHost: a\r\n b\r\n\r\n", "HTTP/1.1 400 "},
        {"a length that is no number", "POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 "},
        {"two lengths", "POST /echo HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400 "},
        {"a chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 "},
        {"a body past the limit", "POST /echo HTTP/1.1\r\nContent-Length: 65\r\n\r\n", "HTTP/1.1 413 "},
        {"a head past the limit", "POST /echo HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", "HTTP/1.1 431 "},
    };
    for (const auto& c : cases) {
        const std::string got = Exchange(c.Request);
        EXPECT_EQ(got.substr(0, c.Starts.size()), c.Starts) << c.What << ": " << got;
    }
    EXPECT_NE(Exchange(cases[0].Request).find("Content-Length: 5\r\nConnection: close\r\n\r\nhello"),
              std::string::npos);
}

TEST_F(HttpServerTest, ABodyInPiecesIsAnsweredAndAPeerThatNeverFinishesIsClosedAtTheDeadline) {
    int fd = Open();
    for (const char* piece : {"POST /echo HTTP/1.1\r\nContent-", "Length: 4\r\n\r\nab", "cd"}) {
        ::send(fd, piece, std::char_traits<char>::length(piece), MSG_NOSIGNAL);
    }
    EXPECT_NE(ReadAll(fd).find("\r\n\r\nabcd"), std::string::npos);
    ::close(fd);

    fd = Open();
    const std::string part = "POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nab";
    ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadAll(fd), "");
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(400));
    ::close(fd);
}

} // namespace
} // namespace rb::server::test
