#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/game/Board.h"
#include "server/game/BoardRules.h"
#include "server/game/Cells.h"
#include "server/game/IGame.h"
#include "server/game/IMessageSink.h"
#include "server/game/Roster.h"
#include "server/game/SharedChanges.h"
#include "server/game/StockMarket.h"
#include "server/store/Storage.h"
#include "server/store/StorageGroup.h"

#include <google/protobuf/message.h>
#include <optional>
#include <string>
#include <vector>

namespace ptm {
class DebugCmd;
} // namespace ptm

namespace rb::server {

// The one authoritative game: the roster of players, the cells that hold them on the board, the board's
// rules and the stock market, and the requests that reach them. Not thread safe: the owner serialises calls.
// Deterministic for a given seed, clock and sequence of calls, so tests drive it directly with a recording
// sink and a stepped clock.
class GameState final : public IGame {
public:
    GameState(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
              IMessageSink& sink);

    // Login service: the stable player id of a user identifier, creating the player on first sight; 0 for the
    // identifier of a computer player; none when a new player cannot be stored.
    std::optional<uint64_t> RegisterUser(const std::string& userKey) override;
    // In a cluster a player made by another process since the start is looked up in the database.
    bool HasPlayer(uint64_t playerId) override;

    // Gateway: a verified connection of the player; sends the verification answer, the player's full
    // properties and lobby-ready. Answers the entity id of this connection.
    uint64_t Connect(uint64_t playerId, uint32_t source) override;
    void Disconnect(uint64_t playerId) override;
    // One request of a connected player; false when the id is not a request this server takes. A request
    // that changes the game is refused with an error, before anything changes, when it cannot be stored.
    bool Handle(uint64_t playerId, uint16_t id, const google::protobuf::Message& msg) override;
    // Whether the id is a request this server takes; safe from any thread.
    static bool Takes(uint16_t id) { return FindRoute(id) != nullptr; }
    // Timed rules: forced stops ending, houses expiring, hourly prices, computer players' turns.
    void Tick() override;

    // Puts count computer players in the cell, those of earlier runs first; the rest stay out.
    void AddAiPlayers(int count);

    // Each call above stores its changes before its frames go out. After HoldCommits the calls until the next
    // Commit share one transaction instead, and their frames wait for it; false when it was not stored.
    void HoldCommits() override { m_Group.Hold(); }
    bool Commit() override;
    // Between rounds, once their frames are out: storage upkeep that no reply should wait for.
    void Upkeep() override { m_Storage.TendLog(); }

    // A cluster's game process (ClusterRole "game"): what the committed calls changed that the other processes
    // must learn, taken once per commit; and what another process's commit changed, learnt here.
    SharedChanges TakeShared();
    void Learn(const SharedChanges& changes);

private:
    // A request's handler, and whether it only reads the game (it then needs no transaction).
    struct Route {
        bool Query = false;
        void (*Run)(GameState&, ServerPlayer&, const google::protobuf::Message&) = nullptr;
    };
    static const Route* FindRoute(uint16_t id);

    void SetName(ServerPlayer& p, const std::string& name);
    // The roster's, the rank board's and the stored name.
    void Rename(ServerPlayer& p, const std::string& name);
    void AdReward(ServerPlayer& p);
    void Broken(ServerPlayer& p);
    void PlayerRent(ServerPlayer& p);
    void Debug(ServerPlayer& p, const ptm::DebugCmd& cmd);
    void DebugAoi(ServerPlayer& p);
    void RefreshAdDay(ServerPlayer& p);
    void AiTurn(ServerPlayer& p);
    uint64_t NewPlayer(const std::string& userKey, bool ai);
    // The player, loaded from the database when another process of the cluster made it; null when unknown.
    ServerPlayer* Know(uint64_t playerId);
    // A cluster's player arriving here: its row and holdings as stored, and this process writes them now.
    void Host(ServerPlayer& p);

    const ServerSettings& m_Settings;
    const Board& m_Board;
    Storage& m_Storage;
    const IClock& m_Clock;
    StorageGroup m_Group; // every frame of the game passes it
    bool m_Cluster;
    SharedChanges m_Shared; // of the calls since the last commit
    Roster m_Roster;
    Cells m_Cells;
    BoardRules m_Rules;
    StockMarket m_Market;

    std::vector<uint64_t> m_Ai;
    uint64_t m_NextEntityId = 0x100000000ULL;
    int64_t m_LastAiTurnMs = 0;
    bool m_TickStalled = false; // the last tick found the database locked
};

} // namespace rb::server
