#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/game/AiTrader.h"
#include "server/game/Cells.h"
#include "server/game/RankIndex.h"
#include "server/game/Roster.h"
#include "server/game/SharedChanges.h"
#include "server/store/Storage.h"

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
    // shared: where a cluster's game process records what the others must learn; null for one process.
    StockMarket(const ServerSettings& settings, Storage& storage, const IClock& clock, Roster& roster, Cells& cells,
                SharedChanges* shared = nullptr);

    // A new player's stock at the base price, stored (inside the caller's transaction) but not yet listed.
    StockRecord Issue(uint64_t pid);
    void List(StockRecord s);
    // A player who gives up: its shares go for nothing, as its houses do, and its own stock is settled for its
    // holders and leaves the market, the rank board and the search. Both move the price as selling those
    // shares would, so buying a player who then gives up pays nobody more than selling would have.
    void GiveUp(const ServerPlayer& p);
    // Settles every stock of a player who gave up that still has holders: a database of a server that kept
    // them. Once the roster is loaded.
    void SettleBroken();
    // A player was named or renamed (`oldName` empty for the first name): from now on its stock stands on the
    // rank board under the name the roster holds.
    void Named(uint64_t pid, const std::string& oldName);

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
    // The hour's prices and, on a new day, the closing prices of the day that ended; stored unless another
    // process stores them (the cluster's first game process does).
    void Tick(bool store = true);

    // Another process's trade or broken stock, in this process's copy.
    void Learn(const SharedChanges::Trade& t);
    void LearnBroken(uint64_t pid);
    // The player's holdings as stored: it traded in another process since this one loaded them.
    void Reload(uint64_t pid, const std::vector<HoldingRecord>& holdings);

private:
    const StockRecord* Find(uint64_t id) const;
    void MovePrice(StockRecord& s, double newPrice);
    // What selling count shares of s fetches before the fee, one step down each and never below the floor,
    // and the price after them.
    double SaleProceeds(const StockRecord& s, int64_t count, double& priceAfter) const;
    // The stock of a player who gave up, paid out to each holder in proportion to the shares held.
    void Settle(StockRecord& s);
    void Reprice(StockRecord& s, double newPrice);
    // Built on first use: the roster that names the players is loaded after the market.
    const RankIndex& Board();
    void FillRankItem(const StockRecord& s, uint32_t index, ptm::RankBoardItem& item) const;
    void FillStockItem(uint64_t pid, uint64_t stockId, ptm::PlayerStockItem& item) const;
    // A trade's answer: the player's money after it and, when done, the holding as it now is.
    void AnswerDeal(const ServerPlayer& p, uint64_t stockId, bool buy, int32_t count, int32_t err);
    // What every trade checks first: a count within the limit and a stock that trades. Null, with the refusal
    // answered, when either fails.
    StockRecord* OpenDeal(const ServerPlayer& p, uint64_t stockId, bool buy, int32_t count);

    const ServerSettings& m_Settings;
    Storage& m_Storage;
    const IClock& m_Clock;
    Roster& m_Roster;
    Cells& m_Cells;
    SharedChanges* m_Shared;
    AiTrader m_AiTrader;
    std::map<uint64_t, StockRecord> m_Stocks;
    std::map<std::pair<uint64_t, uint64_t>, HoldingRecord> m_Holdings; // by (holder, stock)
    int64_t m_LastHour = -1;
    RankIndex m_Board;
    bool m_BoardBuilt = false;
};

} // namespace rb::server
