#pragma once

#include "server/Settings.h"
#include "server/cluster/NatsLink.h"
#include "server/cluster/RouteBatch.h"
#include "server/game/IGame.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace rb::server {

class Gateway;

// The game as a cluster's gateway sees it: the game processes over NATS. An arrival goes back to the game
// process of its last cell while that process lives, else to the live process holding the fewest players;
// that process places it in a cell of its own with room. A round's arrivals, departures and requests go to each
// process in one batch at the round's commit; the processes' frames come back in batches and go to the
// players through the gateway, each only from the process the player is placed in. A process silent for
// NodeSilenceMs is taken for dead: its players' connections are closed, and when they log in again they are
// placed in a live process (everything they were told is stored). New users are registered by one of the
// live processes. Game thread (under the game mutex), but for what the NATS threads hand it.
class RemoteGame final : public IGame {
public:
    RemoteGame(const ServerSettings& settings, NatsLink& nats);

    // Subscribes to the processes' frames and signs of life; they reach the gateway from then on.
    bool Start(Gateway& gateway, std::string& error);

    std::optional<uint64_t> RegisterUser(const std::string& userKey) override;
    // Every player with a token is registered: the login service registered it.
    bool HasPlayer(uint64_t) override { return true; }
    uint64_t Connect(uint64_t playerId, uint32_t source) override;
    void Disconnect(uint64_t playerId) override;
    bool Handle(uint64_t playerId, uint16_t id, const google::protobuf::Message& msg) override;
    // Drops the players of processes that went silent.
    void Tick() override;
    void HoldCommits() override {}
    // Sends each process its batch.
    bool Commit() override;
    void Upkeep() override {}

private:
    using Clock = std::chrono::steady_clock;
    bool Alive(uint32_t node, Clock::time_point now) const;
    uint32_t Place(uint64_t playerId);
    void OnFrames(std::string_view data);

    const ServerSettings& m_Settings;
    NatsLink& m_Nats;
    Gateway* m_Gateway = nullptr;

    // game thread
    std::vector<RouteBatch> m_Out;                  // per process, until the round's commit
    std::vector<size_t> m_Population;               // players placed in each process
    std::unordered_map<uint64_t, uint32_t> m_Route; // connected player to its process
    std::unordered_map<uint64_t, uint32_t> m_Last;  // every player placed since the start, to its last process

    mutable std::mutex m_AliveMutex;
    std::vector<Clock::time_point> m_SeenAt; // under m_AliveMutex; the last sign of life of each process
};

} // namespace rb::server
