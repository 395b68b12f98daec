#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/game/Board.h"
#include "server/game/Cells.h"
#include "server/game/Roster.h"
#include "server/store/Storage.h"

#include <cstdint>
#include <random>
#include <vector>

namespace rb::server {

// The rules of the ring: throwing the die, the node a pawn stops on, houses, rent, the casino and forced
// stops. Owns the houses and the die; deterministic for a given seed, clock and sequence of calls.
class BoardRules {
public:
    BoardRules(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
               Roster& roster, Cells& cells);

    void ThrowDice(ServerPlayer& p);
    void IntoNode(ServerPlayer& p, int32_t nodeId);
    void BuyHouse(ServerPlayer& p, int32_t nodeId);
    void Bet(ServerPlayer& p, bool isBig, float money);
    // The houses of a player who gives up go back on sale.
    void FreeHouses(uint64_t pid);
    // Forced stops ending, houses expiring.
    void Tick();

    bool Owned(int32_t node) const;

private:
    void ReleaseStop(ServerPlayer& p);
    int RollDie();

    const ServerSettings& m_Settings;
    const Board& m_Board;
    Storage& m_Storage;
    const IClock& m_Clock;
    Roster& m_Roster;
    Cells& m_Cells;
    std::mt19937_64 m_Rng;
    std::vector<HouseRecord> m_Houses; // by node
};

} // namespace rb::server
