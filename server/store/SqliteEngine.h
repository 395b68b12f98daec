#pragma once

#include "server/store/StorageEngine.h"

#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace rb::server {

// The tables in a SQLite file, in-process: the default storage. Write-ahead log with NORMAL sync, so that a
// commit survives the process being killed and commits stay cheap.
class SqliteEngine final : public StorageEngine {
public:
    ~SqliteEngine() override;

    static std::unique_ptr<SqliteEngine> Open(const std::string& path, std::string& error, int busyTimeoutMs);

    // Starts the kernel writing the log out as it grows, and copies the log back into the database file once
    // it has grown enough. SQLite's own copy runs inside the commit that crosses its point and holds that
    // commit, and every reply waiting for it, for the copy and its syncs; and the first of those syncs would
    // write out the whole log at once. Without such calls the writer copies back in a commit further on.
    void TendLog() override;

    std::vector<PlayerRecord> LoadPlayers() override;
    std::vector<StockRecord> LoadStocks() override;
    std::vector<HouseRecord> LoadHouses() override;
    std::vector<HoldingRecord> LoadHoldings() override;
    int64_t LoadMeta(const std::string& key, int64_t fallback) override;
    std::optional<PlayerRecord> LoadPlayer(uint64_t id) override;
    std::vector<HoldingRecord> LoadHoldingsOf(uint64_t player) override;

    uint64_t InsertPlayer(const std::string& userKey) override;
    bool SavePlayer(const PlayerRecord& p) override;
    bool SaveName(const PlayerRecord& p) override;
    bool SaveStock(const StockRecord& s) override;
    bool SaveHourPrice(uint64_t stock, int hour, float price) override;
    bool SaveDayPrice(uint64_t stock, int64_t day, float price) override;
    bool SaveHouse(const HouseRecord& h) override;
    bool SaveHolding(const HoldingRecord& h) override;
    bool SaveMeta(const std::string& key, int64_t value) override;
    bool AddPendingRent(uint64_t player, double amount) override;
    std::optional<bool> TakePendingRent(uint64_t player, double amount) override;
    std::optional<bool> ClaimHouse(const HouseRecord& h, int64_t nowMs) override;
    bool ReleaseHouse(int32_t node, uint64_t owner, int64_t expiredBy) override;
    bool MoveStockPrice(uint64_t stock, double from, double to, double floor, double cap, int hour) override;
    bool MarkStockBroken(uint64_t stock) override;

    bool Begin() override;
    bool Commit() override;
    void Rollback() override;

private:
    SqliteEngine() = default;

    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql);
    bool Step(sqlite3_stmt* st);
    std::optional<bool> StepReturning(sqlite3_stmt* st);

    static int OnLogCommit(void* self, sqlite3* db, const char* name, int pages);

    void StartLogWriteOut();

    sqlite3* m_Db = nullptr;
    int m_LogPages = 0;        // in the write-ahead log after the last commit
    int m_LogPagesWritten = 0; // of those, the ones the kernel was asked to write out
    int m_LogFd = -1;          // the log file, only to ask for its write-out; opened when first needed
    std::map<const char*, sqlite3_stmt*> m_Statements;
};

} // namespace rb::server
