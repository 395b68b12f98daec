#pragma once

#include "server/AiTrader.h"
#include "server/Cells.h"
#include "server/Clock.h"
#include "server/Roster.h"
#include "server/Settings.h"
#include "server/Storage.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ptm {
class RankBoardItem;
class PlayerStockItem;
} // namespace ptm

namespace rb::server {

// Every player is a stock: its price, the 24 hourly and the last 30 daily prices, who holds how many, the
// rank board and the trades. Prices move one step per share traded; hours and days roll over on the clock.
class StockMarket {
public:
    StockMarket(const ServerSettings& settings, Storage& storage, const IClock& clock, Roster& roster, Cells& cells);

    // A new player's stock at the base price, stored (inside the caller's transaction) but not yet listed.
    StockRecord Issue(uint64_t pid);
    void List(StockRecord s);
    // A player who gives up: the stock can no longer be traded.
    void MarkBroken(uint64_t pid);
    // The player has a name now: its stock is on the rank board from here on.
    void Named(uint64_t pid);

    void Prices(const ServerPlayer& p, const std::vector<uint64_t>& ids);
    // The 24 hourly prices, or with days the closed days and today.
    void History(const ServerPlayer& p, uint64_t stockId, bool days);
    void RankBoard(const ServerPlayer& p, uint32_t page);
    void MineRank(const ServerPlayer& p);
    void Search(const ServerPlayer& p, const std::string& key);
    void Holdings(const ServerPlayer& p);
    void Buy(ServerPlayer& p, uint64_t stockId, int32_t count);
    void Sell(ServerPlayer& p, uint64_t stockId, int32_t count);
    // A computer player's trades of its turn, as the trader decides them.
    void AiTrade(ServerPlayer& p);
    // The hour's prices and, on a new day, the closing prices of the day that ended.
    void Tick();

private:
    const StockRecord* Find(uint64_t id) const;
    void MovePrice(StockRecord& s, double newPrice);
    const std::vector<const StockRecord*>& Ranked();
    // Where the stock stands in m_Ranked, or its end when it is not there.
    std::vector<const StockRecord*>::iterator RankOf(const StockRecord& s);
    void Rank(const StockRecord& s);
    void Unrank(const StockRecord& s);
    void FillRankItem(const StockRecord& s, uint32_t index, ptm::RankBoardItem& item) const;
    void FillStockItem(uint64_t pid, uint64_t stockId, ptm::PlayerStockItem& item) const;
    // A trade's answer: the player's money after it and, when done, the holding as it now is.
    void AnswerDeal(const ServerPlayer& p, uint64_t stockId, bool buy, int32_t count, int32_t err);

    const ServerSettings& m_Settings;
    Storage& m_Storage;
    const IClock& m_Clock;
    Roster& m_Roster;
    Cells& m_Cells;
    AiTrader m_AiTrader;
    std::map<uint64_t, StockRecord> m_Stocks;
    std::map<std::pair<uint64_t, uint64_t>, HoldingRecord> m_Holdings; // by (holder, stock)
    int64_t m_LastHour = -1;
    // The stocks of named players by price, highest first, then by id: sorted once when first asked for, then
    // kept in order as prices move and players are named. Sorting every player's stock for each rank request
    // made those requests, under the game's one lock, what held every other request back at 10,000 players.
    std::vector<const StockRecord*> m_Ranked;
    bool m_RankedBuilt = false;
};

} // namespace rb::server
