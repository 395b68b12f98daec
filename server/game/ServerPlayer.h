#pragma once

#include "server/store/Storage.h"

#include <cstdint>

namespace rb::server {

// A player as the game holds it: the stored record and what lives only while the server runs.
struct ServerPlayer {
    PlayerRecord Rec;
    uint64_t EntityId = 0;
    bool Online = false;
    bool InCell = false;
    // This process writes the player's row: every player of the one-process server; in a cluster, the players
    // connected here and this process's computer players. Another process's players are only shown here.
    bool Hosted = false;
    // The cell the pawn is in, or was in last; 0 = none yet.
    uint32_t CellId = 0;
    // The steps of the next throw, set by the debug command "Dice"; 0 = the die decides.
    int NextDice = 0;
    // Standing on a casino node it arrived on and has not bet on yet: one bet per arrival. Not stored, so a
    // restart between the arrival and the bet costs that bet, and never gives a second.
    bool BetOpen = false;
};

// The pawn properties a sync carries, as a mask.
enum PlayerProp : uint32_t {
    PName = 1 << 0,
    PState = 1 << 1,
    PRoleId = 1 << 2,
    PAdTimes = 1 << 3,
    PScore = 1 << 4,
    PLastAd = 1 << 5,
    PMoney = 1 << 6,
    PGridNode = 1 << 7,
    PStockId = 1 << 8,
    PIntoNode = 1 << 9,
    PAll = (1 << 10) - 1,
};

} // namespace rb::server
