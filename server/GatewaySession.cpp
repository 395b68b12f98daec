#include "server/GatewaySession.h"

#include "server/Gateway.h"

#include <spdlog/spdlog.h>

namespace rb::server {

GatewaySession::GatewaySession(Gateway& gateway, asio::ip::tcp::socket socket, int64_t nowMs)
    : m_Gateway(gateway), m_Socket(std::move(socket)), m_DelayTimer(m_Socket.get_executor()), m_OpenedMs(nowMs),
      m_LastReceiveMs(nowMs) {}

bool GatewaySession::MayLog() {
    constexpr int64_t kWindowMs = 10 * 1000;
    constexpr int kLinesPerWindow = 5;
    const int64_t now = m_Gateway.m_Clock.NowMs();
    if (now - m_LogWindowMs >= kWindowMs) {
        m_LogWindowMs = now;
        m_LoggedInWindow = 0;
    }
    if (++m_LoggedInWindow == kLinesPerWindow + 1) {
        spdlog::warn("gateway: player {} keeps sending faults; its further warnings are dropped for {} s", m_PlayerId,
                     kWindowMs / 1000);
    }
    return m_LoggedInWindow <= kLinesPerWindow;
}

void GatewaySession::Start() {
    ReadHeader();
}

void GatewaySession::ReadHeader() {
    asio::async_read(m_Socket, asio::buffer(m_Header), [self = shared_from_this()](std::error_code ec, size_t) {
        if (ec || self->m_Closed) {
            self->Close();
            return;
        }
        const uint32_t length = Frame::ReadLength(self->m_Header.data());
        if (length < Frame::IdLength || length > self->m_Gateway.m_Settings.MaxFrameLength) {
            spdlog::warn("gateway: frame length {} from player {} is garbage; closing", length, self->m_PlayerId);
            self->Close();
            return;
        }
        self->ReadBody(length);
    });
}

void GatewaySession::ReadBody(uint32_t length) {
    m_Body.resize(length);
    asio::async_read(m_Socket, asio::buffer(m_Body), [self = shared_from_this()](std::error_code ec, size_t) {
        if (ec || self->m_Closed) {
            self->Close();
            return;
        }
        self->m_LastReceiveMs = self->m_Gateway.m_Clock.NowMs();
        const auto* p = reinterpret_cast<const uint8_t*>(self->m_Body.data());
        const uint16_t id = Frame::ReadId(p);
        if (self->m_Gateway.m_Faults.OnReceive(id, self->m_FaultCounts) == FaultInjection::Action::Drop) {
            spdlog::warn("gateway: fault injection drops player {} at received message {}", self->m_PlayerId, id);
            self->Close();
            return;
        }
        self->m_Gateway.OnFrame(self, id, std::string_view(self->m_Body).substr(Frame::IdLength));
        if (!self->m_Closed && !self->m_Closing) {
            self->ReadHeader();
        }
    });
}

void GatewaySession::Send(const Frame::Bytes& frame) {
    if (m_Closed || m_Closing) {
        return;
    }
    if (const int64_t delay = m_Gateway.m_Faults.DelayMs(); delay > 0) {
        m_Delayed.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), frame);
        ReleaseDelayed();
        return;
    }
    Enqueue(frame);
}

void GatewaySession::ReleaseDelayed() {
    if (m_DelayArmed || m_Delayed.empty() || m_Closed) {
        return;
    }
    m_DelayArmed = true;
    // One timer for the whole queue, so that delayed frames keep their order.
    m_DelayTimer.expires_at(m_Delayed.front().first);
    m_DelayTimer.async_wait([self = shared_from_this()](std::error_code ec) {
        self->m_DelayArmed = false;
        if (ec || self->m_Closed) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        while (!self->m_Delayed.empty() && self->m_Delayed.front().first <= now) {
            auto frame = std::move(self->m_Delayed.front().second);
            self->m_Delayed.pop_front();
            self->Enqueue(std::move(frame));
        }
        if (self->m_Delayed.empty() && self->m_Closing && !self->m_Writing) {
            self->Close();
            return;
        }
        self->ReleaseDelayed();
    });
}

void GatewaySession::Enqueue(Frame::Bytes frame) {
    if (m_Closed || m_Faulted) {
        return;
    }
    const uint16_t id = Frame::ReadId(reinterpret_cast<const uint8_t*>(frame->data()) + Frame::HeaderLength);
    if (const auto action = m_Gateway.m_Faults.OnSend(id, m_FaultCounts); action != FaultInjection::Action::Pass) {
        const bool cut = action == FaultInjection::Action::Cut;
        spdlog::warn("gateway: fault injection {} player {} at sent message {}", cut ? "cuts" : "drops", m_PlayerId,
                     id);
        // What was queued before still goes out; nothing after it does.
        m_Faulted = true;
        m_Closing = true;
        m_Delayed.clear();
        if (!cut) {
            if (!m_Writing) {
                // Posted: this may run inside game calls that hold the game lock.
                asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->Close(); });
            }
            return;
        }
        frame = std::make_shared<const std::string>(frame->substr(0, FaultInjection::CutLength(frame->size())));
    }
    if (m_QueuedBytes + frame->size() > m_Gateway.m_Settings.MaxPendingSendBytes) {
        // A peer that does not read would grow this queue without bound.
        // Closed later: this runs inside game calls that hold the game lock and walk the players.
        spdlog::warn("gateway: player {} is not reading; closing", m_PlayerId);
        m_Closing = true;
        asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->Close(); });
        return;
    }
    m_QueuedBytes += frame->size();
    m_Queue.push_back(frame);
    if (!m_Writing) {
        // Written once the current handler is done, so that the frames of one request go out together.
        m_Writing = true;
        asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
    }
}

void GatewaySession::WriteNext() {
    if (m_Closed) {
        return;
    }
    if (m_Queue.empty()) {
        m_Writing = false;
        if (m_Closing && m_Delayed.empty()) {
            Close();
        }
        return;
    }
    m_Writing = true;
    // Everything queued so far goes out in one gathered write: a busy cell sends every player many small
    // frames, and one system call per frame is what limits the server then.
    m_Batch.clear();
    for (size_t i = 0; i < m_Queue.size() && i < kMaxBatch; ++i) {
        m_Batch.emplace_back(m_Queue[i]->data(), m_Queue[i]->size());
    }
    asio::async_write(m_Socket, m_Batch, [self = shared_from_this()](std::error_code ec, size_t written) {
        if (ec || self->m_Closed) {
            self->Close();
            return;
        }
        self->m_QueuedBytes -= written;
        self->m_Queue.erase(self->m_Queue.begin(),
                            self->m_Queue.begin() + static_cast<std::ptrdiff_t>(self->m_Batch.size()));
        self->WriteNext();
    });
}

void GatewaySession::CloseAfterFlush() {
    if (m_Closed || m_Closing) {
        return;
    }
    m_Closing = true;
    if (!m_Writing && m_Delayed.empty()) {
        Close();
    }
}

void GatewaySession::Close() {
    if (m_Closed) {
        return;
    }
    m_Closed = true;
    m_Delayed.clear();
    m_DelayTimer.cancel();
    std::error_code ec;
    m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    m_Socket.close(ec);
    m_Gateway.OnClosed(shared_from_this());
}

} // namespace rb::server
