#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/cluster/NatsLink.h"
#include "server/cluster/RouteBatch.h"
#include "server/game/GameRounds.h"
#include "server/game/IMessageSink.h"

#include <asio.hpp>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rb::server {

class Board;
class GameState;
class Storage;

// A game process of the cluster (docs/server-scaling.md): a GameState on the shared PostgreSQL database,
// owning the cells the shard map gives its index, behind the gateway. Over NATS it takes, on its own subject,
// the gateway's batches of arrivals, departures and requests, and new users to register (shared with the
// other game processes, one answering each); it sends each round's frames to the gateway, the round's shared
// changes to the other game processes, and a sign of life every kAliveMs (from a thread of its own). Everything that
// reaches the game runs on one game thread, in rounds as the gateway runs them: each round is one commit before its
// frames and changes go out, so a kill -9 loses nothing that anyone was told.
class GameNode final : public IMessageSink {
public:
    explicit GameNode(ServerSettings settings, std::shared_ptr<const IClock> clock = nullptr);
    ~GameNode() override;

    bool Start();
    void Stop();
    const std::string& Error() const { return m_Error; }

    // Game thread: a frame of the round, to the gateway with the round's others.
    void Deliver(uint64_t playerId, const Frame::Bytes& frame) override;

    static constexpr int kAliveMs = 200;

private:
    // Any thread: work for the game thread, in the order handed over.
    void ToGame(std::function<void()> work);
    void RunRound(std::vector<std::function<void()>>& round);
    void OnBatch(std::string_view data);
    void Every(asio::steady_timer& timer, int ms, std::function<void()> work);
    void Ship();

    ServerSettings m_Settings;
    std::shared_ptr<const IClock> m_Clock;
    std::unique_ptr<Storage> m_Storage;
    std::unique_ptr<Board> m_Board;
    std::unique_ptr<GameState> m_Game;
    NatsLink m_Nats;
    std::string m_Error;

    asio::io_context m_Io;
    asio::executor_work_guard<asio::io_context::executor_type> m_Work{m_Io.get_executor()};
    asio::steady_timer m_TickTimer{m_Io};
    std::thread m_Thread;
    std::thread m_AliveThread; // the signs of life
    std::mutex m_AliveMutex;
    std::condition_variable m_AliveCv;
    bool m_AliveStop = false; // under m_AliveMutex
    bool m_Stopping = false;  // game thread

    GameRounds m_Rounds{m_Io, m_Settings.GameRoundMs, [this](auto& round) { RunRound(round); }};

    RouteBatch m_ToGateway; // game thread
};

} // namespace rb::server
