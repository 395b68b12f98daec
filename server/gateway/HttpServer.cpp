#include "server/gateway/HttpServer.h"

#include "server/gateway/Listen.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <pthread.h>
#include <spdlog/spdlog.h>
#include <string_view>

namespace rb::server {

namespace {

constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 417:
        return "Expectation Failed";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status"; // a status set by fault injection; clients read the code
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// What the head of a request says; Status is set when it is to be refused with that status.
struct Head {
    std::string Method;
    std::string Path;
    size_t Length = 0;
    bool Continue = false;
    int Status = 0;
};

Head ParseHead(std::string_view text, size_t maxBody) {
    Head h;
    size_t end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos ||
        line.substr(sp2 + 1).rfind("HTTP/1.", 0) != 0) {
        h.Status = 400;
        return h;
    }
    h.Method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    h.Path = target.substr(0, target.find('?'));
    std::optional<size_t> length;
    for (size_t at = end + 2; at < text.size();) {
        end = text.find("\r\n", at);
        const std::string_view field = text.substr(at, end - at);
        at = end == std::string_view::npos ? text.size() : end + 2;
        if (field.empty()) {
            break;
        }
        const size_t colon = field.find(':');
        // A folded line continues a field by a rule no client of ours uses; refused as RFC 9112 allows.
        if (colon == std::string_view::npos || colon == 0 || field.front() == ' ' || field.front() == '\t') {
            h.Status = 400;
            return h;
        }
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = Trim(field.substr(colon + 1));
        if (SameWord(name, "Content-Length")) {
            if (value.empty() || value.size() > 9 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                h.Status = 400;
                return h;
            }
            const size_t n = std::stoul(std::string(value));
            if (length && *length != n) {
                h.Status = 400; // two lengths: whichever one a proxy took, the other would smuggle a request
                return h;
            }
            length = n;
        } else if (SameWord(name, "Transfer-Encoding")) {
            h.Status = 501; // bodies are a few hundred bytes; clients send their length
            return h;
        } else if (SameWord(name, "Expect")) {
            if (!SameWord(value, "100-continue")) {
                h.Status = 417;
                return h;
            }
            h.Continue = true;
        }
    }
    h.Length = length.value_or(0);
    if (h.Length > maxBody) {
        h.Status = 413;
    }
    return h;
}

} // namespace

// One connection: its request read, answered and closed within the deadline.
class HttpServer::Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(const HttpServer& server, asio::ip::tcp::socket socket)
        : m_Server(server), m_Socket(std::move(socket)), m_Deadline(m_Socket.get_executor()) {}

    void Start() {
        m_Deadline.expires_after(std::chrono::milliseconds(m_Server.m_Limits.DeadlineMs));
        m_Deadline.async_wait([self = shared_from_this()](std::error_code ec) {
            if (!ec) {
                self->Close();
            }
        });
        asio::async_read_until(m_Socket, asio::dynamic_buffer(m_In, m_Server.m_Limits.MaxHeadBytes), "\r\n\r\n",
                               [self = shared_from_this()](std::error_code ec, size_t headLength) {
                                   if (ec == asio::error::not_found) {
                                       return self->Answer(431, {});
                                   }
                                   if (ec) {
                                       return self->Close();
                                   }
                                   self->OnHead(headLength);
                               });
    }

private:
    void OnHead(size_t headLength) {
        const Head head = ParseHead(std::string_view(m_In).substr(0, headLength), m_Server.m_Limits.MaxBodyBytes);
        if (head.Status != 0) {
            return Answer(head.Status, {});
        }
        auto route = m_Server.m_Routes.find(head.Path);
        if (route == m_Server.m_Routes.end()) {
            return Answer(404, {});
        }
        if (head.Method != "POST") {
            return Answer(405, {});
        }
        m_Handler = &route->second;
        m_BodyAt = headLength;
        m_BodyLength = head.Length;
        if (m_In.size() - m_BodyAt >= m_BodyLength) {
            return Run();
        }
        if (!head.Continue) {
            return ReadBody();
        }
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(m_Socket, asio::buffer(kContinue), [self = shared_from_this()](std::error_code ec, size_t) {
            if (ec) {
                return self->Close();
            }
            self->ReadBody();
        });
    }

    void ReadBody() {
        const size_t missing = m_BodyAt + m_BodyLength - m_In.size();
        asio::async_read(m_Socket, asio::dynamic_buffer(m_In, m_BodyAt + m_BodyLength), asio::transfer_exactly(missing),
                         [self = shared_from_this()](std::error_code ec, size_t) {
                             if (ec) {
                                 return self->Close();
                             }
                             self->Run();
                         });
    }

    void Run() {
        std::string reply;
        const int status = (*m_Handler)(m_In.substr(m_BodyAt, m_BodyLength), reply);
        Answer(status, reply);
    }

    void Answer(int status, const std::string& body) {
        m_Out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
        if (status == 405) {
            m_Out += "Allow: POST\r\n";
        }
        if (!body.empty()) {
            m_Out += "Content-Type: application/json\r\n";
        }
        m_Out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        asio::async_write(m_Socket, asio::buffer(m_Out), [self = shared_from_this()](std::error_code, size_t) {
            std::error_code ec;
            self->m_Socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
            self->Close();
        });
    }

    void Close() {
        std::error_code ec;
        m_Deadline.cancel();
        m_Socket.close(ec);
    }

    const HttpServer& m_Server;
    asio::ip::tcp::socket m_Socket;
    asio::steady_timer m_Deadline;
    std::string m_In;
    std::string m_Out;
    const Handler* m_Handler = nullptr;
    size_t m_BodyAt = 0;
    size_t m_BodyLength = 0;
};

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const std::string& host, uint16_t port, std::string& error) {
    if (!Listen(m_Acceptor, "login service", host, port, error)) {
        return false;
    }
    m_Port = m_Acceptor.local_endpoint().port();
    Accept();
    m_Thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "rb-login");
        m_Io.run();
    });
    return true;
}

void HttpServer::Stop() {
    if (!m_Thread.joinable()) {
        return;
    }
    m_Io.stop();
    m_Thread.join();
    std::error_code ec;
    m_Acceptor.close(ec);
}

void HttpServer::Accept() {
    m_Acceptor.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !m_Acceptor.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors the pending connection stays queued and the next accept fails at once:
            // waiting lets closing connections free what is short instead of spinning.
            spdlog::warn("login service: accepting a connection fails ({}); retrying in {} ms", ec.message(),
                         kAcceptRetry.count());
            m_AcceptRetry.expires_after(kAcceptRetry);
            m_AcceptRetry.async_wait([this](std::error_code waitEc) {
                if (!waitEc) {
                    Accept();
                }
            });
            return;
        }
        socket.set_option(asio::ip::tcp::no_delay(true), ec); // answers are small: none waits for an ack
        std::make_shared<Exchange>(*this, std::move(socket))->Start();
        Accept();
    });
}

} // namespace rb::server
