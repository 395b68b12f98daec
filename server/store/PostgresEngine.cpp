#include "server/store/PostgresEngine.h"

#include <cstdlib>
#include <fmt/format.h>
#include <libpq-fe.h>
#include <map>
#include <spdlog/spdlog.h>

namespace rb::server {

namespace {

// SQLite's tables in PostgreSQL's types: integers are 64-bit, reals double precision.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
    id BIGSERIAL PRIMARY KEY,
    user_key TEXT NOT NULL UNIQUE,
    name TEXT UNIQUE,
    is_ai BIGINT NOT NULL DEFAULT 0,
    money DOUBLE PRECISION NOT NULL DEFAULT 0,
    grid_node BIGINT NOT NULL DEFAULT 0,
    into_node BIGINT NOT NULL DEFAULT 1,
    ad_times BIGINT NOT NULL DEFAULT 0,
    last_ad_time BIGINT NOT NULL DEFAULT 0,
    role_id BIGINT NOT NULL DEFAULT 1,
    score BIGINT NOT NULL DEFAULT 0,
    state BIGINT NOT NULL DEFAULT 1,
    pending_rent DOUBLE PRECISION NOT NULL DEFAULT 0,
    stop_until BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS stocks (
    id BIGINT PRIMARY KEY,
    base_price DOUBLE PRECISION NOT NULL,
    price DOUBLE PRECISION NOT NULL,
    broken BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS stock_hours (
    stock BIGINT NOT NULL, hour BIGINT NOT NULL, price DOUBLE PRECISION NOT NULL, PRIMARY KEY (stock, hour)
);
CREATE TABLE IF NOT EXISTS stock_days (
    stock BIGINT NOT NULL, day BIGINT NOT NULL, price DOUBLE PRECISION NOT NULL, PRIMARY KEY (stock, day)
);
CREATE TABLE IF NOT EXISTS houses (
    node BIGINT PRIMARY KEY, owner BIGINT NOT NULL, expiry BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS holdings (
    player BIGINT NOT NULL, stock BIGINT NOT NULL, count BIGINT NOT NULL, buy_price DOUBLE PRECISION NOT NULL,
    PRIMARY KEY (player, stock)
);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BIGINT NOT NULL);
)";

// Every process of a cluster opens the database at its start; the schema is made by one at a time, since
// concurrent CREATE TABLE IF NOT EXISTS of one table may fail in the other process.
constexpr const char* kSchemaLockKey = "7460131";

// Results are read at the latest after this many statements: the server's answers to statements nobody
// reads would fill the socket, and the server would stop reading what is sent.
constexpr int kMaxUnread = 512;

std::string Int(int64_t v) {
    return std::to_string(v);
}

// Shortest text that reads back as the same double.
std::string Real(double v) {
    return fmt::format("{}", v);
}

int64_t I64(const pg_result* r, int row, int col) {
    return std::strtoll(PQgetvalue(r, row, col), nullptr, 10);
}

double F64(const pg_result* r, int row, int col) {
    return std::strtod(PQgetvalue(r, row, col), nullptr);
}

std::string Text(const pg_result* r, int row, int col) {
    return PQgetisnull(r, row, col) ? std::string() : std::string(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

} // namespace

void PostgresEngine::ResultDeleter::operator()(pg_result* r) const {
    PQclear(r);
}

PostgresEngine::~PostgresEngine() {
    if (m_Conn) {
        PQfinish(m_Conn);
    }
}

std::unique_ptr<PostgresEngine> PostgresEngine::Open(const std::string& url, std::string& error, int busyTimeoutMs) {
    std::unique_ptr<PostgresEngine> e(new PostgresEngine());
    e->m_Url = url;
    e->m_BusyTimeoutMs = busyTimeoutMs;
    if (!e->Connect(error)) {
        return nullptr;
    }
    return e;
}

bool PostgresEngine::Connect(std::string& error) {
    if (m_Conn) {
        PQfinish(m_Conn);
    }
    m_Prepared.clear();
    m_Sent = 0;
    m_InTransaction = false;
    m_Failed = false;
    m_Conn = PQconnectdb(m_Url.c_str());
    if (PQstatus(m_Conn) != CONNECTION_OK) {
        // The message names the server and the reason, never a password.
        error = std::string("cannot open database: ") + PQerrorMessage(m_Conn);
        while (!error.empty() && error.back() == '\n') {
            error.pop_back();
        }
        return false;
    }
    auto exec = [&](const std::string& sql) {
        Result r(PQexec(m_Conn, sql.c_str()));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            error = std::string("postgresql: ") + PQerrorMessage(m_Conn);
            return false;
        }
        return true;
    };
    // As with SQLite's busy timeout: a row another process holds is waited for this long, then the write fails.
    // Notices (a table that exists already) are not the operator's business.
    if (!exec("SET client_min_messages = warning") || !exec("SET lock_timeout = " + Int(m_BusyTimeoutMs)) ||
        !exec(std::string("SELECT pg_advisory_lock(") + kSchemaLockKey + ")") || !exec(kSchema) ||
        !exec(std::string("SELECT pg_advisory_unlock(") + kSchemaLockKey + ")")) {
        return false;
    }
    if (PQenterPipelineMode(m_Conn) != 1) {
        error = std::string("postgresql: no pipeline mode: ") + PQerrorMessage(m_Conn);
        return false;
    }
    return true;
}

bool PostgresEngine::Failed(const pg_result* r, const char* what) {
    switch (PQresultStatus(r)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_PIPELINE_SYNC:
        return false;
    case PGRES_PIPELINE_ABORTED:
        break; // an earlier statement's failure, logged with it
    default:
        spdlog::error("postgresql: {}: {}", what, PQresultErrorMessage(r));
        break;
    }
    m_Failed = true;
    return true;
}

bool PostgresEngine::Send(const char* sql, const Params& params) {
    if (!Queue(sql, params)) {
        return false;
    }
    if (!m_InTransaction) {
        return Sync();
    }
    if (m_Sent >= kMaxUnread) {
        return ReadSent();
    }
    return !m_Failed;
}

bool PostgresEngine::Queue(const char* sql, const Params& params) {
    if (PQstatus(m_Conn) != CONNECTION_OK) {
        std::string error;
        // Between transactions a lost connection is opened again; inside one, the transaction is lost.
        if (m_InTransaction || !Connect(error)) {
            spdlog::error("postgresql: the connection is lost{}", error.empty() ? "" : ": " + error);
            m_Failed = true;
            return false;
        }
    }
    auto it = m_Prepared.find(sql);
    if (it == m_Prepared.end()) {
        it = m_Prepared.emplace(sql, "s" + std::to_string(m_Prepared.size())).first;
        if (PQsendPrepare(m_Conn, it->second.c_str(), sql, 0, nullptr) != 1) {
            spdlog::error("postgresql: {}", PQerrorMessage(m_Conn));
            m_Failed = true;
            return false;
        }
        ++m_Sent;
        m_Preparing = true;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
    }
    if (PQsendQueryPrepared(m_Conn, it->second.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                            nullptr, 0) != 1) {
        spdlog::error("postgresql: {}", PQerrorMessage(m_Conn));
        m_Failed = true;
        return false;
    }
    ++m_Sent;
    return true;
}

bool PostgresEngine::ReadSent(int keep) {
    if (m_Sent <= keep) {
        return !m_Failed;
    }
    // Without it the server holds its answers until a sync.
    PQsendFlushRequest(m_Conn);
    PQflush(m_Conn);
    while (m_Sent > keep) {
        while (PGresult* r = PQgetResult(m_Conn)) {
            Failed(r, "a write");
            PQclear(r);
        }
        --m_Sent;
    }
    return !m_Failed;
}

std::optional<PostgresEngine::Result> PostgresEngine::Fetch(const char* sql, const Params& params) {
    if (!Queue(sql, params)) {
        return std::nullopt;
    }
    ReadSent(1);
    PQsendFlushRequest(m_Conn);
    PQflush(m_Conn);
    Result mine;
    bool failed = false;
    while (PGresult* r = PQgetResult(m_Conn)) {
        failed = Failed(r, "a statement") || failed;
        mine.reset(r);
    }
    --m_Sent;
    // Outside a transaction the sync ends the statement's own.
    if (!m_InTransaction) {
        failed = !Sync() || failed;
    }
    if (failed || !mine) {
        return std::nullopt;
    }
    return mine;
}

bool PostgresEngine::Sync() {
    if (PQpipelineSync(m_Conn) != 1) {
        spdlog::error("postgresql: {}", PQerrorMessage(m_Conn));
        m_Failed = true;
    } else {
        ReadSent();
        // The sync's own result ends what was sent before it.
        while (PGresult* r = PQgetResult(m_Conn)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            Failed(r, "a sync");
            PQclear(r);
            if (sync) {
                break;
            }
        }
    }
    m_Sent = 0;
    const bool ok = !m_Failed;
    m_Failed = false;
    if (!ok && PQstatus(m_Conn) == CONNECTION_OK) {
        // What the failure left: an aborted transaction block, and statements prepared after the failure that
        // the server never prepared (which of them were is not told apart, so all go).
        const bool open = PQtransactionStatus(m_Conn) != PQTRANS_IDLE;
        if (open) {
            PQsendQueryParams(m_Conn, "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0);
        }
        if (m_Preparing) {
            m_Prepared.clear();
            PQsendQueryParams(m_Conn, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0);
        }
        if (open || m_Preparing) {
            PQpipelineSync(m_Conn);
            for (int empty = 0; empty < 4 && PQstatus(m_Conn) == CONNECTION_OK;) {
                PGresult* r = PQgetResult(m_Conn);
                const bool sync = r != nullptr && PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                empty += r == nullptr ? 1 : 0;
                PQclear(r);
                if (sync) {
                    break;
                }
            }
        }
    }
    m_Preparing = false;
    return ok;
}

bool PostgresEngine::Begin() {
    m_InTransaction = true;
    m_Failed = false;
    return Send("BEGIN", {});
}

bool PostgresEngine::Commit() {
    Send("COMMIT", {});
    m_InTransaction = false;
    const bool ok = Sync();
    if (!ok || PQtransactionStatus(m_Conn) != PQTRANS_IDLE) {
        Rollback();
        return false;
    }
    return true;
}

void PostgresEngine::Rollback() {
    m_InTransaction = false;
    Sync(); // what is left of the failed transaction's answers
    if (PQstatus(m_Conn) == CONNECTION_OK && PQtransactionStatus(m_Conn) != PQTRANS_IDLE) {
        Send("ROLLBACK", {});
    }
}

namespace {

constexpr const char* kPlayerColumns = "SELECT id, user_key, name, is_ai, money, grid_node, into_node, ad_times, "
                                       "last_ad_time, role_id, score, state, pending_rent, stop_until FROM players";

PlayerRecord PlayerRow(const pg_result* res, int i) {
    PlayerRecord p;
    p.Id = static_cast<uint64_t>(I64(res, i, 0));
    p.UserKey = Text(res, i, 1);
    p.Name = Text(res, i, 2);
    p.IsAi = I64(res, i, 3) != 0;
    p.Money = F64(res, i, 4);
    p.GridNode = static_cast<uint32_t>(I64(res, i, 5));
    p.IsIntoNode = I64(res, i, 6) != 0;
    p.AdRewardTimes = static_cast<uint32_t>(I64(res, i, 7));
    p.LastAdRewardTime = I64(res, i, 8);
    p.RoleId = static_cast<uint32_t>(I64(res, i, 9));
    p.Score = static_cast<uint32_t>(I64(res, i, 10));
    p.State = static_cast<uint32_t>(I64(res, i, 11));
    p.PendingRent = F64(res, i, 12);
    p.StopUntilMs = I64(res, i, 13);
    return p;
}

std::vector<HoldingRecord> HoldingRows(const pg_result* res) {
    std::vector<HoldingRecord> out;
    for (int i = 0; i < PQntuples(res); ++i) {
        out.push_back({static_cast<uint64_t>(I64(res, i, 0)), static_cast<uint64_t>(I64(res, i, 1)),
                       static_cast<int32_t>(I64(res, i, 2)), F64(res, i, 3)});
    }
    return out;
}

} // namespace

std::vector<PlayerRecord> PostgresEngine::LoadPlayers() {
    static const std::string sql = std::string(kPlayerColumns) + " ORDER BY id";
    std::vector<PlayerRecord> out;
    if (auto r = Fetch(sql.c_str(), {})) {
        for (int i = 0; i < PQntuples(r->get()); ++i) {
            out.push_back(PlayerRow(r->get(), i));
        }
    }
    return out;
}

std::optional<PlayerRecord> PostgresEngine::LoadPlayer(uint64_t id) {
    static const std::string sql = std::string(kPlayerColumns) + " WHERE id = $1";
    auto r = Fetch(sql.c_str(), {Int(static_cast<int64_t>(id))});
    if (!r || PQntuples(r->get()) != 1) {
        return std::nullopt;
    }
    return PlayerRow(r->get(), 0);
}

std::vector<HoldingRecord> PostgresEngine::LoadHoldingsOf(uint64_t player) {
    auto r = Fetch("SELECT player, stock, count, buy_price FROM holdings WHERE player = $1",
                   {Int(static_cast<int64_t>(player))});
    return r ? HoldingRows(r->get()) : std::vector<HoldingRecord>();
}

std::vector<StockRecord> PostgresEngine::LoadStocks() {
    std::map<uint64_t, StockRecord> stocks;
    if (auto r = Fetch("SELECT id, base_price, price, broken FROM stocks", {})) {
        const pg_result* res = r->get();
        for (int i = 0; i < PQntuples(res); ++i) {
            StockRecord s;
            s.Id = static_cast<uint64_t>(I64(res, i, 0));
            s.BasePrice = F64(res, i, 1);
            s.Price = F64(res, i, 2);
            s.Broken = I64(res, i, 3) != 0;
            s.Hours.fill(static_cast<float>(s.BasePrice));
            stocks.emplace(s.Id, s);
        }
    }
    if (auto r = Fetch("SELECT stock, hour, price FROM stock_hours", {})) {
        const pg_result* res = r->get();
        for (int i = 0; i < PQntuples(res); ++i) {
            auto it = stocks.find(static_cast<uint64_t>(I64(res, i, 0)));
            const int64_t hour = I64(res, i, 1);
            if (it != stocks.end() && hour >= 0 && hour < 24) {
                it->second.Hours[static_cast<size_t>(hour)] = static_cast<float>(F64(res, i, 2));
            }
        }
    }
    if (auto r = Fetch("SELECT stock, price FROM stock_days ORDER BY stock, day", {})) {
        const pg_result* res = r->get();
        for (int i = 0; i < PQntuples(res); ++i) {
            auto it = stocks.find(static_cast<uint64_t>(I64(res, i, 0)));
            if (it != stocks.end()) {
                it->second.Days.push_back(static_cast<float>(F64(res, i, 1)));
            }
        }
    }
    std::vector<StockRecord> out;
    for (auto& [id, s] : stocks) {
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<HouseRecord> PostgresEngine::LoadHouses() {
    std::vector<HouseRecord> out;
    if (auto r = Fetch("SELECT node, owner, expiry FROM houses", {})) {
        const pg_result* res = r->get();
        for (int i = 0; i < PQntuples(res); ++i) {
            out.push_back(
                {static_cast<int32_t>(I64(res, i, 0)), static_cast<uint64_t>(I64(res, i, 1)), I64(res, i, 2)});
        }
    }
    return out;
}

std::vector<HoldingRecord> PostgresEngine::LoadHoldings() {
    auto r = Fetch("SELECT player, stock, count, buy_price FROM holdings", {});
    return r ? HoldingRows(r->get()) : std::vector<HoldingRecord>();
}

int64_t PostgresEngine::LoadMeta(const std::string& key, int64_t fallback) {
    auto r = Fetch("SELECT value FROM meta WHERE key = $1", {key});
    return r && PQntuples(r->get()) == 1 ? I64(r->get(), 0, 0) : fallback;
}

uint64_t PostgresEngine::InsertPlayer(const std::string& userKey) {
    auto r = Fetch("INSERT INTO players (user_key) VALUES ($1) RETURNING id", {userKey});
    return r && PQntuples(r->get()) == 1 ? static_cast<uint64_t>(I64(r->get(), 0, 0)) : 0;
}

bool PostgresEngine::SavePlayer(const PlayerRecord& p) {
    return Send("UPDATE players SET is_ai = $2, money = $3, grid_node = $4, into_node = $5, ad_times = $6, "
                "last_ad_time = $7, role_id = $8, score = $9, state = $10, stop_until = $11 WHERE id = $1",
                {Int(static_cast<int64_t>(p.Id)), Int(p.IsAi ? 1 : 0), Real(p.Money), Int(p.GridNode),
                 Int(p.IsIntoNode ? 1 : 0), Int(p.AdRewardTimes), Int(p.LastAdRewardTime), Int(p.RoleId), Int(p.Score),
                 Int(p.State), Int(p.StopUntilMs)});
}

bool PostgresEngine::SaveName(const PlayerRecord& p) {
    // NULL, not "", so that the unique index allows many players without a name.
    return Send("UPDATE players SET name = $2 WHERE id = $1",
                {Int(static_cast<int64_t>(p.Id)), p.Name.empty() ? std::nullopt : std::optional(p.Name)});
}

bool PostgresEngine::SaveStock(const StockRecord& s) {
    return Send("INSERT INTO stocks (id, base_price, price, broken) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (id) DO UPDATE SET base_price = $2, price = $3, broken = $4",
                {Int(static_cast<int64_t>(s.Id)), Real(s.BasePrice), Real(s.Price), Int(s.Broken ? 1 : 0)});
}

bool PostgresEngine::SaveHourPrice(uint64_t stock, int hour, float price) {
    return Send("INSERT INTO stock_hours (stock, hour, price) VALUES ($1, $2, $3) "
                "ON CONFLICT (stock, hour) DO UPDATE SET price = $3",
                {Int(static_cast<int64_t>(stock)), Int(hour), Real(price)});
}

bool PostgresEngine::SaveDayPrice(uint64_t stock, int64_t day, float price) {
    return Send("INSERT INTO stock_days (stock, day, price) VALUES ($1, $2, $3) "
                "ON CONFLICT (stock, day) DO UPDATE SET price = $3",
                {Int(static_cast<int64_t>(stock)), Int(day), Real(price)});
}

bool PostgresEngine::SaveHouse(const HouseRecord& h) {
    if (h.Owner == 0) {
        return Send("DELETE FROM houses WHERE node = $1", {Int(h.Node)});
    }
    return Send("INSERT INTO houses (node, owner, expiry) VALUES ($1, $2, $3) "
                "ON CONFLICT (node) DO UPDATE SET owner = $2, expiry = $3",
                {Int(h.Node), Int(static_cast<int64_t>(h.Owner)), Int(h.ExpiryMs)});
}

bool PostgresEngine::SaveHolding(const HoldingRecord& h) {
    if (h.Count <= 0) {
        return Send("DELETE FROM holdings WHERE player = $1 AND stock = $2",
                    {Int(static_cast<int64_t>(h.Player)), Int(static_cast<int64_t>(h.Stock))});
    }
    return Send(
        "INSERT INTO holdings (player, stock, count, buy_price) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (player, stock) DO UPDATE SET count = $3, buy_price = $4",
        {Int(static_cast<int64_t>(h.Player)), Int(static_cast<int64_t>(h.Stock)), Int(h.Count), Real(h.BuyPrice)});
}

bool PostgresEngine::SaveMeta(const std::string& key, int64_t value) {
    return Send("INSERT INTO meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = $2",
                {key, Int(value)});
}

bool PostgresEngine::AddPendingRent(uint64_t player, double amount) {
    return Send("UPDATE players SET pending_rent = pending_rent + $2 WHERE id = $1",
                {Int(static_cast<int64_t>(player)), Real(amount)});
}

std::optional<bool> PostgresEngine::TakePendingRent(uint64_t player, double amount) {
    // A sum of amounts may sit a rounding below one of them. The row's lock orders two processes' takes.
    auto r = Fetch("UPDATE players SET pending_rent = pending_rent - $2 "
                   "WHERE id = $1 AND pending_rent >= $2 - 1e-6 RETURNING id",
                   {Int(static_cast<int64_t>(player)), Real(amount)});
    return r ? std::optional(PQntuples(r->get()) == 1) : std::nullopt;
}

std::optional<bool> PostgresEngine::ClaimHouse(const HouseRecord& h, int64_t nowMs) {
    // Another process's claim of the same node waits for this one's commit, then finds it held.
    auto r = Fetch("INSERT INTO houses (node, owner, expiry) VALUES ($1, $2, $3) ON CONFLICT (node) DO UPDATE "
                   "SET owner = excluded.owner, expiry = excluded.expiry WHERE houses.expiry <= $4 RETURNING node",
                   {Int(h.Node), Int(static_cast<int64_t>(h.Owner)), Int(h.ExpiryMs), Int(nowMs)});
    return r ? std::optional(PQntuples(r->get()) == 1) : std::nullopt;
}

bool PostgresEngine::ReleaseHouse(int32_t node, uint64_t owner, int64_t expiredBy) {
    return Send("DELETE FROM houses WHERE node = $1 AND owner = $2 AND expiry <= $3",
                {Int(node), Int(static_cast<int64_t>(owner)), Int(expiredBy)});
}

bool PostgresEngine::MoveStockPrice(uint64_t stock, double from, double to, double floor, double cap, int hour) {
    const std::string id = Int(static_cast<int64_t>(stock));
    return Send("UPDATE stocks SET price = CASE WHEN price = $2 THEN $3::float8 "
                "ELSE LEAST($5, GREATEST($4, price * ($3::float8 / $2::float8))) END WHERE id = $1",
                {id, Real(from), Real(to), Real(floor), Real(cap)}) &&
           Send("INSERT INTO stock_hours (stock, hour, price) SELECT id, $2::bigint, price FROM stocks WHERE id = $1 "
                "ON CONFLICT (stock, hour) DO UPDATE SET price = excluded.price",
                {id, Int(hour)});
}

bool PostgresEngine::MarkStockBroken(uint64_t stock) {
    return Send("UPDATE stocks SET broken = 1 WHERE id = $1", {Int(static_cast<int64_t>(stock))});
}

} // namespace rb::server
