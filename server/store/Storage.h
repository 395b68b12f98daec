#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rb::server {

struct PlayerRecord {
    uint64_t Id = 0;
    std::string UserKey;
    std::string Name;
    bool IsAi = false;
    double Money = 0;
    uint32_t GridNode = 0;
    bool IsIntoNode = true;
    uint32_t AdRewardTimes = 0;
    int64_t LastAdRewardTime = 0; // seconds since the epoch
    uint32_t RoleId = 1;
    uint32_t Score = 0;
    uint32_t State = 1; // EPawnStatus
    double PendingRent = 0;
    int64_t StopUntilMs = 0; // forced stop in force until then; 0 = none
};

struct StockRecord {
    uint64_t Id = 0; // the owning player's id
    double BasePrice = 0;
    double Price = 0;
    bool Broken = false;
    std::array<float, 24> Hours{};
    std::vector<float> Days; // oldest first
};

struct HouseRecord {
    int32_t Node = 0;
    uint64_t Owner = 0;
    int64_t ExpiryMs = 0;
};

struct HoldingRecord {
    uint64_t Player = 0;
    uint64_t Stock = 0;
    int32_t Count = 0;
    double BuyPrice = 0;
};

class StorageEngine;

// The server's database: SQLite in a file (the default, in-process) or a PostgreSQL server ("postgresql://"
// addresses), the same tables and statements in both. Every statement is prepared once with bound parameters;
// the game state writes through on every change inside the transaction of its group of requests
// (StorageGroup), whose answers wait for its commit, so a killed process loses nothing that was answered. A
// transaction that cannot begin, or whose write fails, is rolled back whole: the caller asks
// Transaction::Ok() and refuses the request instead of answering it, and a failure learnt only at the commit
// fails the commit.
class Storage {
public:
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A "postgresql://" (or "postgres://") address opens that database, anything else a SQLite file; path
    // ":memory:" keeps everything in memory (tests). Another connection's lock is waited for up to
    // busyTimeoutMs before a statement fails.
    bool Open(const std::string& path, std::string& error, int busyTimeoutMs = 100);
    static bool IsServerAddress(const std::string& path);

    // The database's disk work that no reply should wait for, for an owner that calls it between rounds of
    // work once their replies are out (SQLite's write-ahead log; nothing for a server).
    void TendLog();

    std::vector<PlayerRecord> LoadPlayers();
    std::vector<StockRecord> LoadStocks();
    std::vector<HouseRecord> LoadHouses();
    std::vector<HoldingRecord> LoadHoldings();
    int64_t LoadMeta(const std::string& key, int64_t fallback);
    // One player's row and holdings as they are now: another process may have written them.
    std::optional<PlayerRecord> LoadPlayer(uint64_t id);
    std::vector<HoldingRecord> LoadHoldingsOf(uint64_t player);

    // A new player row for the user key; its id is the player's database id, 0 when the row was not stored.
    uint64_t InsertPlayer(const std::string& userKey);
    // Every column but the name, which only SaveName writes (writing it would rewrite its unique index's entry
    // with every move of the pawn), and the pending rent, which only moves by amounts: other processes add to
    // it while this one holds the player.
    void SavePlayer(const PlayerRecord& p);
    void SaveName(const PlayerRecord& p);
    void SaveStock(const StockRecord& s);
    void SaveHourPrice(uint64_t stock, int hour, float price);
    void SaveDayPrice(uint64_t stock, int64_t day, float price);
    void SaveHouse(const HouseRecord& h);
    void SaveHolding(const HoldingRecord& h); // a count of 0 removes the row
    void SaveMeta(const std::string& key, int64_t value);

    // Rent waiting for the player, added to (a payer's) or taken from (its collection) by an amount.
    void AddPendingRent(uint64_t player, double amount);
    // Moves the amount out of the pending rent when at least that much waits; false when it does not (another
    // process took it already) or the write failed.
    bool TakePendingRent(uint64_t player, double amount);
    // The house for its new owner unless somebody holds it at nowMs; false when held, or when the write failed.
    bool ClaimHouse(const HouseRecord& h, int64_t nowMs);
    // The house off the owner's hands if it still is, and its expiry is at most expiredBy (a later claim by
    // another process stands).
    void ReleaseHouse(int32_t node, uint64_t owner, int64_t expiredBy);
    // A trade's move of the price from `from` to `to`, and the hour's price with it. When the stored price is
    // no longer `from` (another process traded meanwhile) the move applies as a ratio, within [floor, cap].
    void MoveStockPrice(uint64_t stock, double from, double to, double floor, double cap, int hour);
    void MarkStockBroken(uint64_t stock);

    void Begin();
    // Commits, or rolls back when anything of the outermost transaction failed; false then.
    bool Commit();
    // Nothing of the open transaction (or of the last one) is known to have failed.
    bool Ok() const { return !m_Failed; }

    // Nests: only the outermost one begins and commits, and a failure anywhere inside fails all of it.
    class Transaction {
    public:
        explicit Transaction(Storage& s) : m_S(s) { m_S.Begin(); }
        ~Transaction() { m_S.Commit(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool Ok() const { return m_S.Ok(); }

    private:
        Storage& m_S;
    };

private:
    // A write may run: not inside a transaction that failed already (it would run outside it, or wait for
    // the lock again).
    bool MayWrite() const { return m_Depth == 0 || !m_Failed; }
    void Wrote(bool ok);

    std::unique_ptr<StorageEngine> m_Engine;
    int m_Depth = 0;
    bool m_Failed = false;
};

} // namespace rb::server
