#include "server/gateway/GatewaySession.h"

#include "server/gateway/Gateway.h"

#include <spdlog/spdlog.h>

namespace rb::server {

GatewaySession::GatewaySession(Gateway& gateway, Gateway::IoThread& home, asio::ip::tcp::socket socket, int64_t nowMs)
    : m_Gateway(gateway), m_Home(home), m_Socket(std::move(socket)), m_DelayTimer(m_Socket.get_executor()),
      m_OpenedMs(nowMs), m_LastReceiveMs(nowMs) {}

bool GatewaySession::MayLog() {
    constexpr int64_t kWindowMs = 10 * 1000;
    constexpr int kLinesPerWindow = 5;
    const int64_t now = m_Gateway.m_Clock.NowMs();
    if (now - m_LogWindowMs >= kWindowMs) {
        m_LogWindowMs = now;
        m_LoggedInWindow = 0;
    }
    if (++m_LoggedInWindow == kLinesPerWindow + 1) {
        spdlog::warn("gateway: player {} keeps sending faults; its further warnings are dropped for {} s", PlayerId(),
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
        const uint32_t length = Wire::ReadLength(self->m_Header.data());
        if (length < Wire::IdLength || length > self->m_Gateway.m_Settings.MaxFrameLength) {
            spdlog::warn("gateway: frame length {} from player {} is garbage; closing", length, self->PlayerId());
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
        const uint16_t id = Wire::ReadId(p);
        if (self->m_Gateway.m_Faults.OnReceive(id, self->m_FaultCounts) == FaultInjection::Action::Drop) {
            spdlog::warn("gateway: fault injection drops player {} at received message {}", self->PlayerId(), id);
            self->Close();
            return;
        }
        self->m_Gateway.OnFrame(self, id, std::string_view(self->m_Body).substr(Wire::IdLength));
        if (!self->m_Closed && !self->m_Closing) {
            self->ReadHeader();
        }
    });
}

void GatewaySession::Send(Frame::Bytes frame) {
    Take(std::move(frame));
    if (!m_Marked && !m_Closed) {
        m_Marked = true;
        m_Gateway.MarkDirty(m_Home, shared_from_this());
    }
}

void GatewaySession::Flush() {
    m_Marked = false;
    if (!m_WriteInFlight) {
        WriteNext();
    }
}

void GatewaySession::Take(Frame::Bytes frame) {
    if (m_Closed || m_Closing) {
        return;
    }
    if (const int64_t delay = m_Gateway.m_Faults.DelayMs(); delay > 0) {
        m_Delayed.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), std::move(frame));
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
            self->Enqueue(frame);
        }
        if (!self->m_WriteInFlight) {
            self->WriteNext(); // also closes a closing connection that has nothing left
        }
        self->ReleaseDelayed();
    });
}

void GatewaySession::Enqueue(const Frame::Bytes& frame) {
    if (m_Closed || m_Faulted) {
        return;
    }
    const uint16_t id = Wire::ReadId(reinterpret_cast<const uint8_t*>(frame->data()) + Wire::HeadLength);
    size_t length = frame->size();
    if (const auto action = m_Gateway.m_Faults.OnSend(id, m_FaultCounts); action != FaultInjection::Action::Pass) {
        const bool cut = action == FaultInjection::Action::Cut;
        spdlog::warn("gateway: fault injection {} player {} at sent message {}", cut ? "cuts" : "drops", PlayerId(),
                     id);
        // What was queued before still goes out; nothing after it does.
        m_Faulted = true;
        m_Closing = true;
        m_Delayed.clear();
        if (!cut) {
            return;
        }
        length = FaultInjection::CutLength(length);
    }
    if (m_Pending.size() + m_Writing.size() + length > m_Gateway.m_Settings.MaxPendingSendBytes) {
        // A peer that does not read would grow this queue without bound.
        spdlog::warn("gateway: player {} is not reading; closing", PlayerId());
        Close();
        return;
    }
    m_Pending.append(*frame, 0, length);
}

void GatewaySession::WriteNext() {
    if (m_Closed) {
        return;
    }
    if (m_Pending.empty()) {
        m_WriteInFlight = false;
        if (m_Closing && m_Delayed.empty()) {
            Close();
        }
        return;
    }
    m_WriteInFlight = true;
    // Everything gathered so far goes out in one write: a busy cell sends every player many small frames,
    // and a system call per frame is what limits the server then.
    m_Writing.swap(m_Pending);
    m_Pending.clear();
    asio::async_write(m_Socket, asio::buffer(m_Writing), [self = shared_from_this()](std::error_code ec, size_t) {
        if (ec || self->m_Closed) {
            self->Close();
            return;
        }
        // A burst (a full cell's snapshot) need not keep its buffer for the life of the connection.
        constexpr size_t kKeepBytes = 16 * 1024;
        if (self->m_Writing.capacity() > kKeepBytes) {
            std::string().swap(self->m_Writing);
        }
        self->m_Writing.clear();
        self->WriteNext();
    });
}

void GatewaySession::CloseAfterFlush() {
    if (m_Closed || m_Closing) {
        return;
    }
    Flush(); // what it was sent before still goes out
    if (m_Closed) {
        return;
    }
    m_Closing = true;
    if (!m_WriteInFlight) {
        WriteNext();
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
    m_Pending.clear();
    m_Gateway.OnClosed(shared_from_this());
}

} // namespace rb::server
