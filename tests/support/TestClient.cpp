#include "TestClient.h"

#include "Wire.h"
#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rb::server::test {

TestClient::TestClient(uint16_t port) {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_Fd >= 0 && ::connect(m_Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
}

TestClient::~TestClient() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
    }
}

void TestClient::Send(uint16_t id, const google::protobuf::Message& msg) {
    const std::string body = msg.SerializeAsString();
    std::string frame(Wire::BodyOffset, '\0');
    Wire::WriteHead(frame.data(), id, body.size());
    SendRaw(frame + body);
}

void TestClient::SendRaw(const std::string& bytes) {
    size_t done = 0;
    while (m_Fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::send(m_Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void TestClient::Reset(const std::string& partial) {
    SendRaw(partial);
    if (m_Fd >= 0) {
        const linger abort{1, 0};
        ::setsockopt(m_Fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(m_Fd);
        m_Fd = -1;
    }
}

bool TestClient::ReadExact(char* p, size_t n, std::chrono::steady_clock::time_point deadline) {
    size_t done = 0;
    while (done < n) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd pfd{m_Fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(m_Fd, p + done, n - done, 0);
        if (got <= 0) {
            m_Closed = true;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool TestClient::ReadFrame(std::chrono::steady_clock::time_point deadline) {
    if (m_Fd < 0 || m_Closed) {
        return false;
    }
    char header[Wire::BodyOffset];
    if (!ReadExact(header, sizeof header, deadline)) {
        return false;
    }
    const uint32_t length = Wire::ReadLength(header);
    if (length < Wire::IdLength) {
        throw std::runtime_error("server sent a frame without an id");
    }
    Received r;
    r.Id = Wire::ReadId(header + Wire::HeadLength);
    r.Body.resize(length - Wire::IdLength);
    // A frame begun is finished even past the deadline: the server writes whole frames.
    if (!ReadExact(r.Body.data(), r.Body.size(), deadline + std::chrono::seconds(3))) {
        return false;
    }
    m_Backlog.push_back(std::move(r));
    return true;
}

std::optional<TestClient::Received> TestClient::Await(uint16_t id, const std::function<bool(const Received&)>& match,
                                                      std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t checked = 0;
    for (;;) {
        for (; checked < m_Backlog.size(); ++checked) {
            auto it = m_Backlog.begin() + static_cast<std::ptrdiff_t>(checked);
            if (it->Id == id && (!match || match(*it))) {
                Received r = std::move(*it);
                m_Backlog.erase(it);
                return r;
            }
        }
        if (!ReadFrame(deadline)) {
            return std::nullopt;
        }
    }
}

bool TestClient::AwaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_Closed && std::chrono::steady_clock::now() < deadline) {
        ReadFrame(deadline);
    }
    return m_Closed;
}

bool TestClient::Sync() {
    // The rank board answers anyone verified and changes nothing.
    ptm::RankBoardReq req;
    req.set_page(1);
    Send(ptm::Cmd_RankBoardReq, req);
    return Await(ptm::Cmd_RankBoardResp).has_value();
}

std::vector<uint16_t> TestClient::ReadOnce(std::chrono::milliseconds timeout) {
    std::vector<uint16_t> ids;
    pollfd pfd{m_Fd, POLLIN, 0};
    if (m_Fd < 0 || m_Closed || ::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) {
        return ids;
    }
    std::string bytes(256 * 1024, '\0');
    const ssize_t got = ::recv(m_Fd, bytes.data(), bytes.size(), 0);
    if (got <= 0) {
        m_Closed = true;
        return ids;
    }
    bytes.resize(static_cast<size_t>(got));
    size_t pos = 0;
    while (bytes.size() - pos >= Wire::BodyOffset) {
        const char* h = bytes.data() + pos;
        const uint32_t length = Wire::ReadLength(h);
        if (length < Wire::IdLength) {
            throw std::runtime_error("server sent a frame without an id");
        }
        if (bytes.size() - pos < Wire::HeadLength + length) {
            break;
        }
        Received r;
        r.Id = Wire::ReadId(h + Wire::HeadLength);
        r.Body = bytes.substr(pos + Wire::BodyOffset, length - Wire::IdLength);
        ids.push_back(r.Id);
        m_Backlog.push_back(std::move(r));
        pos += Wire::HeadLength + length;
    }
    if (pos < bytes.size()) {
        // The rest of a frame begun in this read is read too, so later reads stay aligned, but not counted.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        std::string rest = bytes.substr(pos);
        const size_t have = rest.size();
        if (have < Wire::BodyOffset) {
            rest.resize(Wire::BodyOffset);
            if (!ReadExact(rest.data() + have, Wire::BodyOffset - have, deadline)) {
                return ids;
            }
        }
        const size_t total = Wire::HeadLength + Wire::ReadLength(rest.data());
        const size_t read = rest.size();
        rest.resize(std::max(total, read));
        if (ReadExact(rest.data() + read, rest.size() - read, deadline)) {
            m_Backlog.push_back({Wire::ReadId(rest.data() + Wire::HeadLength), rest.substr(Wire::BodyOffset)});
        }
    }
    return ids;
}

bool TestClient::Has(uint16_t id) const {
    for (const auto& r : m_Backlog) {
        if (r.Id == id) {
            return true;
        }
    }
    return false;
}

namespace {

struct Cursor {
    const std::string& D;
    size_t Pos = 0;
    uint64_t Num(size_t n) {
        if (Pos + n > D.size()) {
            throw std::runtime_error("blob ends inside a value");
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            v |= static_cast<uint64_t>(static_cast<unsigned char>(D[Pos + i])) << (8 * i);
        }
        Pos += n;
        return v;
    }
    std::string Str() {
        const size_t n = Num(2);
        if (Pos + n > D.size()) {
            throw std::runtime_error("blob ends inside a string");
        }
        std::string s = D.substr(Pos, n);
        Pos += n;
        return s;
    }
};

} // namespace

std::map<std::string, PropValue> ReadBlob(uint32_t num, const std::string& data) {
    std::map<std::string, PropValue> out;
    Cursor c{data};
    for (uint32_t i = 0; i < num; ++i) {
        const std::string name = c.Str();
        const std::string type = c.Str();
        if (type == "string") {
            out[name] = c.Str();
        } else if (type == "bool") {
            out[name] = c.Num(1) != 0;
        } else if (type == "uint32") {
            out[name] = static_cast<uint32_t>(c.Num(4));
        } else if (type == "int64") {
            out[name] = static_cast<int64_t>(c.Num(8));
        } else if (type == "uint64") {
            out[name] = c.Num(8);
        } else if (type == "float32") {
            const auto bits = static_cast<uint32_t>(c.Num(4));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            out[name] = f;
        } else {
            throw std::runtime_error("unknown type name " + type);
        }
    }
    if (c.Pos != data.size()) {
        throw std::runtime_error("bytes left after the records");
    }
    return out;
}

} // namespace rb::server::test
