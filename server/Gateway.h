#pragma once

#include "server/Clock.h"
#include "server/FaultInjection.h"
#include "server/GameState.h"
#include "server/IMessageSink.h"
#include "server/Settings.h"
#include "server/TokenStore.h"

#include <asio.hpp>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace rb::server {

class GatewaySession;

// The game gateway: one TCP connection per client carrying gateway frames. A connection must verify with
// its login token before anything else is taken; it is closed on garbage, on a second login of the same
// player, when it has not verified within the verification timeout and after a silence longer than the
// heartbeat timeout. All game calls run on the gateway's one
// io thread, under the game mutex shared with the login service.
class Gateway final : public IMessageSink {
public:
    Gateway(const ServerSettings& settings, GameState& game, std::mutex& gameMutex, TokenStore& tokens,
            const IClock& clock);
    ~Gateway() override;

    bool Start(const std::string& host, uint16_t port, std::string& error);
    void Stop();
    uint16_t Port() const { return m_Port; }

    void Deliver(uint64_t playerId, const Frame::Bytes& frame) override;

private:
    friend class GatewaySession;

    void Accept();
    void Sweep();
    // Under the game mutex, before a game call: the calls of one round of ready io work share one commit,
    // run after that round, and their frames wait for it.
    void GroupCommit();
    // Called by a session on the io thread.
    void OnFrame(const std::shared_ptr<GatewaySession>& s, uint16_t id, std::string_view body);
    void OnClosed(const std::shared_ptr<GatewaySession>& s);

    const ServerSettings& m_Settings;
    GameState& m_Game;
    std::mutex& m_GameMutex;
    TokenStore& m_Tokens;
    const IClock& m_Clock;
    FaultInjection m_Faults;

    asio::io_context m_Io;
    asio::ip::tcp::acceptor m_Acceptor{m_Io};
    asio::steady_timer m_SweepTimer{m_Io};
    asio::steady_timer m_AcceptRetry{m_Io};
    std::thread m_Thread;
    uint16_t m_Port = 0;

    bool m_CommitPosted = false; // under the game mutex

    // io thread only
    bool m_Stopping = false;
    bool m_AcceptFailing = false; // logged once per run of failures
    std::unordered_map<GatewaySession*, std::shared_ptr<GatewaySession>> m_Sessions;
    std::unordered_map<uint64_t, std::shared_ptr<GatewaySession>> m_ByPlayer;
};

} // namespace rb::server
