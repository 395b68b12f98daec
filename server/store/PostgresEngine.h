#pragma once

#include "server/store/StorageEngine.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace rb::server {

// The tables on a PostgreSQL server, shared by every process that opens the same database. The connection
// stays in pipeline mode: a write is sent at once and its result read later, so a round of requests costs
// the server's work and one wait, at its commit, instead of a round trip per statement. A write that failed
// is learnt when results are next read (at the latest at the commit, which then fails); a statement whose
// answer is needed (a new player's id, a load) reads every result before its own.
class PostgresEngine final : public StorageEngine {
public:
    ~PostgresEngine() override;

    static std::unique_ptr<PostgresEngine> Open(const std::string& url, std::string& error, int busyTimeoutMs);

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
    struct ResultDeleter {
        void operator()(pg_result* r) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;
    using Params = std::vector<std::optional<std::string>>; // text form; none is NULL

    PostgresEngine() = default;

    bool Connect(std::string& error);
    // Sends the statement (prepared on its first use); outside a transaction it is committed on its own.
    bool Send(const char* sql, const Params& params);
    // Sends it, nothing more; false when it could not be sent.
    bool Queue(const char* sql, const Params& params);
    // Sends it and waits for its rows: every result before it is read first. None when it failed.
    std::optional<Result> Fetch(const char* sql, const Params& params);
    // Reads the results of everything sent, up to the last `keep` of them.
    bool ReadSent(int keep = 0);
    // Ends the pipeline's implicit transaction, reading everything up to it.
    bool Sync();
    bool Failed(const pg_result* r, const char* what);

    std::string m_Url;
    int m_BusyTimeoutMs = 2000;
    pg_conn* m_Conn = nullptr;
    std::map<const char*, std::string> m_Prepared; // statement text to its name on this connection
    int m_Sent = 0;                                // statements whose results are not read yet
    bool m_InTransaction = false;
    bool m_Failed = false;    // of what was sent since the last sync
    bool m_Preparing = false; // a statement was prepared since the last sync
};

} // namespace rb::server
