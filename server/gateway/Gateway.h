#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/game/GameRounds.h"
#include "server/game/GameState.h"
#include "server/game/IMessageSink.h"
#include "server/gateway/FaultInjection.h"
#include "server/gateway/TokenStore.h"

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ptm {
class ClientVertifyReq;
} // namespace ptm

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
// - The game (GameState, everything behind it, the tokens and m_ByPlayer here) belongs to the game thread.
//   An io thread decodes a request and hands it to the game thread as work (ToGame); the game thread runs
//   the work in the order it came, in batches, holding the game mutex (shared with the login service) for a
//   batch at a time. It is one thread, not one per cell, because houses, rents and the stock market span
//   cells; a request's work is tens of microseconds, and a mutex taken per request by every io thread cost
//   more in hand-offs between waiting threads than the work itself.
// - Each batch's writes are stored in one commit, and its frames reach the io threads only after it, so
//   nothing a client is told can be lost by a kill.
// - The hand-off back is each io thread's mail: the game thread puts the frames a batch made into one list
//   per io thread, in the order they were made, and hands each list over once the batch is stored (one lock
//   per io thread and batch, not one per frame). The io thread gives them to its sessions, and writes each
//   connection at most once a tick (FlushIntervalMs) with everything the tick gathered for it.
// Locks are taken in that order (game, then a thread's mail), never the other way.
class Gateway final : public IMessageSink {
public:
    Gateway(const ServerSettings& settings, IGame& game, std::mutex& gameMutex, TokenStore& tokens,
            const IClock& clock);
    ~Gateway() override;

    bool Start(const std::string& host, uint16_t port, std::string& error);
    void Stop();
    uint16_t Port() const { return m_Port; }
    size_t IoThreads() const { return m_Threads.size(); }
    // Accepts that failed since Start (out of descriptors): each is retried on a timer, never at once.
    uint64_t FailedAccepts() const { return m_FailedAccepts.load(); }

    // Under the game mutex: on the game thread, or the login service's.
    void Deliver(uint64_t playerId, const Frame::Bytes& frame) override;
    // Under the game mutex: closes the player's connection once what it was sent is written, without telling
    // the game (a cluster's game process that died holds it no more).
    void Drop(uint64_t playerId);
    // Any thread: work for the game thread, run in a batch after the work handed over before it.
    void RunOnGame(std::function<void()> work) { ToGame(std::move(work)); }

private:
    friend class GatewaySession;

    // A frame for a session, or (without a frame) its close once what it was sent before is written.
    struct Letter {
        GatewaySession* To = nullptr; // kept alive by the mail it came with
        Frame::Bytes Bytes;
    };
    // Letters, and the sessions they go to, once each.
    struct Mail {
        std::vector<Letter> Letters;
        std::vector<std::shared_ptr<GatewaySession>> Keep;
        void Clear() {
            Letters.clear();
            Keep.clear();
        }
    };

    // One io thread and the sessions it owns.
    struct IoThread {
        asio::io_context Io;
        asio::executor_work_guard<asio::io_context::executor_type> Work{Io.get_executor()};
        asio::steady_timer SweepTimer{Io};
        asio::steady_timer FlushTimer{Io};
        std::thread Thread;
        size_t Index = 0; // in m_Threads
        // this thread only
        std::unordered_map<GatewaySession*, std::shared_ptr<GatewaySession>> Sessions;
        // Sessions sent to since the last flush tick.
        std::vector<std::shared_ptr<GatewaySession>> Dirty;
        std::vector<std::shared_ptr<GatewaySession>> Flushing; // reused
        bool FlushArmed = false;
        Mail Reading; // reused
        // From the game thread, under MailMutex.
        std::mutex MailMutex;
        Mail Inbox;
        bool MailPosted = false;
    };

    static std::vector<std::unique_ptr<IoThread>> MakeThreads(unsigned wanted);
    void Accept();
    // Each thread's own sessions; the first thread also runs the game's timed rules.
    void Sweep(IoThread& t);
    // Any thread: work for the game thread, run after the work handed to it before.
    void ToGame(std::function<void()> work);
    // Game thread: a round of the work handed over, a batch (one commit) at a time.
    void RunGame(std::vector<std::function<void()>>& round);
    // Game thread: a connection's verification; the answer, or the refusal and its close.
    void Verify(const std::shared_ptr<GatewaySession>& s, const ptm::ClientVertifyReq& req);
    // A player's connection, with what posting to it needs at hand (the lookup is on every frame's path).
    struct Route {
        std::shared_ptr<GatewaySession> Session;
        size_t Thread = 0; // its io thread's index
        // The shipment whose mail keeps the session alive already; kKeptByTable while m_ByPlayer holds it.
        uint64_t KeptIn = 0;
    };
    static constexpr uint64_t kKeptByTable = UINT64_MAX;
    static Route RouteTo(const std::shared_ptr<GatewaySession>& s);
    // Under the game mutex: takes the player's connection out of m_ByPlayer. Its mail keeps it alive from now
    // on, since letters posted while the table held it carry no keep of their own.
    Route Unlist(uint64_t playerId);
    // Under the game mutex: a frame for the session, or without one its close after what it was sent before.
    // Inside a batch it goes with the batch's mail; outside one at once.
    void Post(Route& to, Frame::Bytes frame);
    // Under the game mutex: hands every io thread the letters gathered for it.
    void ShipMail();
    // An io thread: the letters the game handed it, to their sessions in order.
    void ReadMail(IoThread& t);
    // The session's thread: it has frames to write at the thread's next flush tick.
    void MarkDirty(IoThread& t, std::shared_ptr<GatewaySession> s);
    void FlushDirty(IoThread& t);
    // Called by a session on its io thread.
    void OnFrame(const std::shared_ptr<GatewaySession>& s, uint16_t id, std::string_view body);
    void OnClosed(const std::shared_ptr<GatewaySession>& s);

    const ServerSettings& m_Settings;
    IGame& m_Game;
    std::mutex& m_GameMutex;
    TokenStore& m_Tokens;
    const IClock& m_Clock;
    FaultInjection m_Faults;

    std::vector<std::unique_ptr<IoThread>> m_Threads; // the acceptor runs on the first
    asio::ip::tcp::acceptor m_Acceptor;
    asio::steady_timer m_AcceptRetry;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<uint64_t> m_FailedAccepts{0};

    // first io thread only
    bool m_AcceptFailing = false; // logged once per run of failures
    size_t m_NextThread = 0;

    // The game thread; after the io threads, so that it is gone before the sessions' io contexts are.
    asio::io_context m_GameIo;
    asio::executor_work_guard<asio::io_context::executor_type> m_GameWork{m_GameIo.get_executor()};
    std::thread m_GameThread;
    // Rounds of GameRoundMs.
    GameRounds m_Rounds{m_GameIo, m_Settings.GameRoundMs, [this](auto& round) { RunGame(round); }};

    // under the game mutex
    std::unordered_map<uint64_t, Route> m_ByPlayer;
    std::vector<Mail> m_Outgoing; // per io thread, until shipped
    bool m_InBatch = false;
    uint64_t m_MailBatch = 1; // counts shipments, so that each session is kept once per one
};

} // namespace rb::server
