#pragma once

#include "server/gateway/FaultInjection.h"
#include "server/gateway/Frame.h"
#include "server/gateway/Gateway.h"

#include <array>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace rb::server {

// One client connection: reads frames, writes what it is sent in order. Lives on one io thread of the
// gateway (its home) and is used only there; the game reaches it through the gateway's mail.
class GatewaySession : public std::enable_shared_from_this<GatewaySession> {
public:
    GatewaySession(Gateway& gateway, Gateway::IoThread& home, asio::ip::tcp::socket socket, int64_t nowMs);

    // The frame goes out with the rest of what this connection is sent until its thread's next flush tick.
    void Send(Frame::Bytes frame);

    void Start();
    // Writes what Send gathered, all of it in one write when no write is in flight.
    void Flush();
    // Stops reading and closes once what it was sent has been written.
    void CloseAfterFlush();
    void Close();

    Gateway::IoThread& Home() const { return m_Home; }
    asio::any_io_executor Executor() { return m_Socket.get_executor(); }
    // The player, once the game thread has taken its verification; set there, read anywhere.
    bool Verified() const { return m_PlayerId != 0; }
    uint64_t PlayerId() const { return m_PlayerId; }
    void SetPlayerId(uint64_t id) { m_PlayerId = id; }
    // Whether the connection has sent its verification (home thread).
    bool VerifyAsked() const { return m_VerifyAsked; }
    void SetVerifyAsked() { m_VerifyAsked = true; }
    int64_t LastReceiveMs() const { return m_LastReceiveMs; }
    int64_t OpenedMs() const { return m_OpenedMs; }
    // Whether a warning about this peer may be logged now: a few per window, then one line saying the rest
    // are dropped, so a peer repeating a fault cannot fill the log.
    bool MayLog();

private:
    void ReadHeader();
    void ReadBody(uint32_t length);
    void WriteNext();
    // The frame after the injected delay if any; where a fault is injected, the connection ends here.
    void Take(Frame::Bytes frame);
    void Enqueue(const Frame::Bytes& frame);
    void ReleaseDelayed();

    Gateway& m_Gateway;
    Gateway::IoThread& m_Home;
    asio::ip::tcp::socket m_Socket;
    std::array<uint8_t, Wire::HeadLength> m_Header{};
    std::string m_Body;

    bool m_Marked = false; // on the home thread's dirty list

    // The bytes to write next, and those of the write in flight (home thread).
    std::string m_Pending;
    std::string m_Writing;
    bool m_WriteInFlight = false;
    bool m_Closing = false;
    bool m_Closed = false;
    // Fault injection: frames held back by the delay, and what this connection has seen of the named messages.
    std::deque<std::pair<std::chrono::steady_clock::time_point, Frame::Bytes>> m_Delayed;
    asio::steady_timer m_DelayTimer;
    bool m_DelayArmed = false;
    bool m_Faulted = false; // a fault ended the connection: nothing more is queued
    FaultInjection::Counts m_FaultCounts;
    std::atomic<uint64_t> m_PlayerId{0};
    bool m_VerifyAsked = false;
    int64_t m_OpenedMs = 0;
    int64_t m_LastReceiveMs = 0;
    int64_t m_LogWindowMs = 0;
    int m_LoggedInWindow = 0;
};

} // namespace rb::server
