#pragma once

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rb::server::test {

// One gateway connection driven by a test: blocking writes, reads bounded by a deadline (poll on the real
// socket), and a backlog of frames received but not yet asked for, so that tests name the frame they await
// in whatever order the server interleaves them.
class TestClient {
public:
    struct Received {
        uint16_t Id = 0;
        std::string Body;
    };

    explicit TestClient(uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connected() const { return m_Fd >= 0; }
    void Send(uint16_t id, const google::protobuf::Message& msg);
    void SendRaw(const std::string& bytes);
    // Sends the bytes, then drops the connection with a reset instead of an orderly close.
    void Reset(const std::string& partial);

    // The first frame with the id (and matching the predicate) from the backlog or the socket; none after
    // the deadline or when the connection closes.
    std::optional<Received> Await(uint16_t id, const std::function<bool(const Received&)>& match = nullptr,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(3));
    template <typename T>
    std::optional<T> Await(uint16_t id, const std::function<bool(const T&)>& match = nullptr) {
        auto r = Await(id, [&](const Received& f) {
            T m;
            return m.ParseFromString(f.Body) && (!match || match(m));
        });
        if (!r) {
            return std::nullopt;
        }
        T m;
        m.ParseFromString(r->Body);
        return m;
    }
    // True once the server has closed the connection (within the deadline).
    bool AwaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Round trip through the server: everything it sent before its answer is in the backlog afterwards.
    bool Sync();
    bool Has(uint16_t id) const;
    // The ids of the frames that one read of the socket completes, once it has something to read (on
    // loopback the bytes of one server write arrive together); those frames also go to the backlog.
    std::vector<uint16_t> ReadOnce(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    void ClearBacklog() { m_Backlog.clear(); }

private:
    // Reads one frame into the backlog; false on timeout or close.
    bool ReadFrame(std::chrono::steady_clock::time_point deadline);
    bool ReadExact(char* p, size_t n, std::chrono::steady_clock::time_point deadline);

    int m_Fd = -1;
    bool m_Closed = false;
    std::deque<Received> m_Backlog;
};

// A property blob read back into name -> value, for assertions.
using PropValue = std::variant<bool, uint32_t, int64_t, uint64_t, float, std::string>;
std::map<std::string, PropValue> ReadBlob(uint32_t num, const std::string& data);

} // namespace rb::server::test
