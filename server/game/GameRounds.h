#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace rb::server {

// Work for a game thread, handed over from any thread and taken in rounds: a round begins once roundMs have
// passed since the last one began (0: as soon as the thread is free) and gets all the work that came since,
// in the order it came. Under load a round then serves many requests with one commit, instead of a few each.
class GameRounds {
public:
    using Work = std::function<void()>;
    // round runs on the io context's thread with the round's work; what it leaves is cleared after it.
    GameRounds(asio::io_context& io, int64_t roundMs, std::function<void(std::vector<Work>&)> round)
        : m_Io(io), m_RoundMs(roundMs), m_Round(std::move(round)), m_Timer(io) {}

    // Any thread.
    void Push(Work work) {
        bool post = false;
        {
            std::lock_guard lock(m_Mutex);
            m_Inbox.push_back(std::move(work));
            post = !m_Posted;
            m_Posted = true;
        }
        if (post) {
            asio::post(m_Io, [this] { Start(); });
        }
    }

private:
    void Start() {
        const auto due = m_Last + std::chrono::milliseconds(m_RoundMs);
        if (m_RoundMs <= 0 || std::chrono::steady_clock::now() >= due) {
            Run();
            return;
        }
        m_Timer.expires_at(due);
        m_Timer.async_wait([this](std::error_code) { Run(); });
    }

    void Run() {
        m_Last = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(m_Mutex);
            m_Running.swap(m_Inbox);
            m_Posted = false;
        }
        m_Round(m_Running);
        m_Running.clear();
    }

    asio::io_context& m_Io;
    int64_t m_RoundMs;
    std::function<void(std::vector<Work>&)> m_Round;
    asio::steady_timer m_Timer;
    std::chrono::steady_clock::time_point m_Last{}; // the io context's thread
    std::mutex m_Mutex;
    std::vector<Work> m_Inbox; // under m_Mutex
    bool m_Posted = false;     // under m_Mutex
    std::vector<Work> m_Running;
};

} // namespace rb::server
