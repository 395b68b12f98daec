#pragma once

#include "server/store/Storage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rb::server {

// One database behind Storage: the statements of the game's tables, in the engine's own SQL. Storage nests
// transactions and keeps the failure of one; an engine begins, commits and rolls back the outermost, and
// tells whether a write failed. An engine may learn of a write's failure only later (one that streams its
// statements learns it at the latest at Commit), so a false from a write is the earliest sign, not the only.
class StorageEngine {
public:
    virtual ~StorageEngine() = default;

    virtual void TendLog() {}

    virtual std::vector<PlayerRecord> LoadPlayers() = 0;
    virtual std::vector<StockRecord> LoadStocks() = 0;
    virtual std::vector<HouseRecord> LoadHouses() = 0;
    virtual std::vector<HoldingRecord> LoadHoldings() = 0;
    virtual int64_t LoadMeta(const std::string& key, int64_t fallback) = 0;
    virtual std::optional<PlayerRecord> LoadPlayer(uint64_t id) = 0;
    virtual std::vector<HoldingRecord> LoadHoldingsOf(uint64_t player) = 0;

    // 0 when the row was not stored.
    virtual uint64_t InsertPlayer(const std::string& userKey) = 0;
    virtual bool SavePlayer(const PlayerRecord& p) = 0;
    virtual bool SaveName(const PlayerRecord& p) = 0;
    virtual bool SaveStock(const StockRecord& s) = 0;
    virtual bool SaveHourPrice(uint64_t stock, int hour, float price) = 0;
    virtual bool SaveDayPrice(uint64_t stock, int64_t day, float price) = 0;
    virtual bool SaveHouse(const HouseRecord& h) = 0;
    virtual bool SaveHolding(const HoldingRecord& h) = 0;
    virtual bool SaveMeta(const std::string& key, int64_t value) = 0;
    virtual bool AddPendingRent(uint64_t player, double amount) = 0;
    // Whether the rows' condition held; none when the statement failed.
    virtual std::optional<bool> TakePendingRent(uint64_t player, double amount) = 0;
    virtual std::optional<bool> ClaimHouse(const HouseRecord& h, int64_t nowMs) = 0;
    virtual bool ReleaseHouse(int32_t node, uint64_t owner, int64_t expiredBy) = 0;
    virtual bool MoveStockPrice(uint64_t stock, double from, double to, double floor, double cap, int hour) = 0;
    virtual bool MarkStockBroken(uint64_t stock) = 0;

    virtual bool Begin() = 0;
    // False when the transaction was not stored; it is rolled back then.
    virtual bool Commit() = 0;
    // After a failure inside the transaction: undoes whatever of it the database holds.
    virtual void Rollback() = 0;
};

} // namespace rb::server
