#pragma once

#include "server/FaultInjection.h"
#include "server/Frame.h"

#include <array>
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace rb::server {

class Gateway;

// One client connection: reads frames, writes queued frames in order. Lives on the gateway's io thread.
class GatewaySession : public std::enable_shared_from_this<GatewaySession> {
public:
    GatewaySession(Gateway& gateway, asio::ip::tcp::socket socket, int64_t nowMs);

    void Start();
    void Send(const Frame::Bytes& frame);
    // Stops reading and closes once what is queued has been written.
    void CloseAfterFlush();
    void Close();

    bool Verified() const { return m_PlayerId != 0; }
    uint64_t PlayerId() const { return m_PlayerId; }
    void SetPlayerId(uint64_t id) { m_PlayerId = id; }
    int64_t LastReceiveMs() const { return m_LastReceiveMs; }
    int64_t OpenedMs() const { return m_OpenedMs; }
    // Whether a warning about this peer may be logged now: a few per window, then one line saying the rest
    // are dropped, so a peer repeating a fault cannot fill the log.
    bool MayLog();

private:
    void ReadHeader();
    void ReadBody(uint32_t length);
    void WriteNext();
    // Queues a frame for writing, after the injected delay if any; where a fault is injected, it ends here.
    void Enqueue(Frame::Bytes frame);
    void ReleaseDelayed();

    Gateway& m_Gateway;
    asio::ip::tcp::socket m_Socket;
    std::array<uint8_t, 4> m_Header{};
    std::string m_Body;
    static constexpr size_t kMaxBatch = 64;
    std::deque<Frame::Bytes> m_Queue;
    std::vector<asio::const_buffer> m_Batch; // the frames of the write in flight, the front of m_Queue
    size_t m_QueuedBytes = 0;
    bool m_Writing = false;
    bool m_Closing = false;
    bool m_Closed = false;
    // Fault injection: frames held back by the delay, and what this connection has seen of the named messages.
    std::deque<std::pair<std::chrono::steady_clock::time_point, Frame::Bytes>> m_Delayed;
    asio::steady_timer m_DelayTimer;
    bool m_DelayArmed = false;
    bool m_Faulted = false; // a fault ended the connection: nothing more is queued
    FaultInjection::Counts m_FaultCounts;
    uint64_t m_PlayerId = 0;
    int64_t m_OpenedMs = 0;
    int64_t m_LastReceiveMs = 0;
    int64_t m_LogWindowMs = 0;
    int m_LoggedInWindow = 0;
};

} // namespace rb::server
