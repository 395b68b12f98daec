#pragma once

#include "server/Clock.h"
#include "server/FaultInjection.h"
#include "server/GameState.h"
#include "server/IMessageSink.h"
#include "server/Settings.h"
#include "server/TokenStore.h"

#include <asio.hpp>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rb::server {

class GatewaySession;

// The game gateway: one TCP connection per client carrying gateway frames. A connection must verify with
// its login token before anything else is taken; it is closed on garbage, on a second login of the same
// player, when it has not verified within the verification timeout and after a silence longer than the
// heartbeat timeout.
//
// Who owns what, across its io threads (GatewayIoThreads):
// - A session belongs to one io thread for its whole life, chosen when it is accepted; only that thread
//   touches the session, its socket, its write queue and its thread's session table. Work for a session from
//   elsewhere is posted to its thread.
// - The game (GameState, everything behind it, and m_ByPlayer here) is one unit owned by the game mutex,
//   shared with the login service: every game call, from whichever io thread the request came in on, holds
//   it. It is one unit, not one per cell, because houses, rents and the stock market span cells.
// - The game's writes are committed once per round of ready io work, and its frames reach the outboxes only
//   after that commit (GroupCommit), so nothing a client is told can be lost by a kill.
// - The one hand-off between them is a session's outbox: a game call appends its frames there under the
//   outbox's own lock, and the session's thread takes them at its next flush tick, so each connection is
//   written at most once a tick with everything the tick gathered for it.
// Locks are taken in that order (game, then an outbox, then a thread's dirty list), never the other way.
class Gateway final : public IMessageSink {
public:
    Gateway(const ServerSettings& settings, GameState& game, std::mutex& gameMutex, TokenStore& tokens,
            const IClock& clock);
    ~Gateway() override;

    bool Start(const std::string& host, uint16_t port, std::string& error);
    void Stop();
    uint16_t Port() const { return m_Port; }
    size_t IoThreads() const { return m_Threads.size(); }

    // Under the game mutex, from any thread.
    void Deliver(uint64_t playerId, const Frame::Bytes& frame) override;

private:
    friend class GatewaySession;

    // One io thread and the sessions it owns.
    struct IoThread {
        asio::io_context Io;
        asio::executor_work_guard<asio::io_context::executor_type> Work{Io.get_executor()};
        asio::steady_timer SweepTimer{Io};
        asio::steady_timer FlushTimer{Io};
        std::thread Thread;
        // this thread only
        std::unordered_map<GatewaySession*, std::shared_ptr<GatewaySession>> Sessions;
        // Sessions with frames in their outbox since the last flush tick; any thread, under DirtyMutex.
        std::mutex DirtyMutex;
        std::vector<std::shared_ptr<GatewaySession>> Dirty;
        std::vector<std::shared_ptr<GatewaySession>> Flushing; // this thread only, reused
        bool FlushArmed = false;
    };

    static std::vector<std::unique_ptr<IoThread>> MakeThreads(unsigned wanted);
    void Accept();
    // Each thread's own sessions; the first thread also runs the game's timed rules.
    void Sweep(IoThread& t);
    // Runs f under the game mutex; the threads of the sessions it sent to are woken after the mutex is
    // released, so that no other thread waits for the game while those wake-ups are made.
    template <typename F>
    void WithGame(F&& f);
    // Under the game mutex, before a game call made on thread t: the game calls of one round of t's ready io
    // work (and of other threads meanwhile) share one commit, run after that round; their frames wait for it.
    void GroupCommit(IoThread& t);
    // Any thread: the session has frames to write at the next flush tick of its thread (deferred to the
    // end of WithGame inside one).
    void NeedsFlush(std::shared_ptr<GatewaySession> s);
    void MarkDirty(IoThread& t, std::shared_ptr<GatewaySession> s);
    void FlushDirty(IoThread& t);
    // Called by a session on its io thread.
    void OnFrame(const std::shared_ptr<GatewaySession>& s, uint16_t id, std::string_view body);
    void OnClosed(const std::shared_ptr<GatewaySession>& s);

    const ServerSettings& m_Settings;
    GameState& m_Game;
    std::mutex& m_GameMutex;
    TokenStore& m_Tokens;
    const IClock& m_Clock;
    FaultInjection m_Faults;

    std::vector<std::unique_ptr<IoThread>> m_Threads; // the acceptor runs on the first
    asio::ip::tcp::acceptor m_Acceptor;
    asio::steady_timer m_AcceptRetry;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};

    // first io thread only
    bool m_AcceptFailing = false; // logged once per run of failures
    size_t m_NextThread = 0;

    // under the game mutex
    std::unordered_map<uint64_t, std::shared_ptr<GatewaySession>> m_ByPlayer;
    bool m_CommitPosted = false;
};

} // namespace rb::server
