#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/game/Board.h"
#include "server/game/Cells.h"
#include "server/game/Roster.h"
#include "server/game/SharedChanges.h"
#include "server/store/Storage.h"

#include <cstdint>
#include <random>
#include <vector>

namespace rb::server {

// The rules of the ring: throwing the die, the node a pawn stops on, houses, rent, the casino and forced
// stops. Owns the houses and the die; deterministic for a given seed, clock and sequence of calls.
class BoardRules {
public:
    // shared: where a cluster's game process records what the others must learn; null for one process.
    BoardRules(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
               Roster& roster, Cells& cells, SharedChanges* shared = nullptr);

    void ThrowDice(ServerPlayer& p);
    void IntoNode(ServerPlayer& p, int32_t nodeId);
    void BuyHouse(ServerPlayer& p, int32_t nodeId);
    void Bet(ServerPlayer& p, bool isBig, float money);
    // The houses of a player who gives up go back on sale.
    void FreeHouses(uint64_t pid);
    // Forced stops ending, houses expiring.
    void Tick();

    bool Owned(int32_t node) const;
    // Another process's change of a house.
    void Learn(const SharedChanges::House& h);

private:
    void ReleaseStop(ServerPlayer& p);
    int RollDie();
    // The paid rent to the owner: at once when this process holds the owner and it is online (or a computer
    // player), else into the owner's pending rent; true when the owner is to be told here.
    bool Credit(uint64_t owner, double paid, const std::string& payer);

    const ServerSettings& m_Settings;
    const Board& m_Board;
    Storage& m_Storage;
    const IClock& m_Clock;
    Roster& m_Roster;
    Cells& m_Cells;
    SharedChanges* m_Shared;
    std::mt19937_64 m_Rng;
    std::vector<HouseRecord> m_Houses; // by node
};

} // namespace rb::server
