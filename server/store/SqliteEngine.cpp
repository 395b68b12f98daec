#include "server/store/SqliteEngine.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

namespace rb::server {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_key TEXT NOT NULL UNIQUE,
    name TEXT UNIQUE,
    is_ai INTEGER NOT NULL DEFAULT 0,
    money REAL NOT NULL DEFAULT 0,
    grid_node INTEGER NOT NULL DEFAULT 0,
    into_node INTEGER NOT NULL DEFAULT 1,
    ad_times INTEGER NOT NULL DEFAULT 0,
    last_ad_time INTEGER NOT NULL DEFAULT 0,
    role_id INTEGER NOT NULL DEFAULT 1,
    score INTEGER NOT NULL DEFAULT 0,
    state INTEGER NOT NULL DEFAULT 1,
    pending_rent REAL NOT NULL DEFAULT 0,
    stop_until INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS stocks (
    id INTEGER PRIMARY KEY,
    base_price REAL NOT NULL,
    price REAL NOT NULL,
    broken INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS stock_hours (
    stock INTEGER NOT NULL, hour INTEGER NOT NULL, price REAL NOT NULL, PRIMARY KEY (stock, hour)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS stock_days (
    stock INTEGER NOT NULL, day INTEGER NOT NULL, price REAL NOT NULL, PRIMARY KEY (stock, day)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS houses (
    node INTEGER PRIMARY KEY, owner INTEGER NOT NULL, expiry INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS holdings (
    player INTEGER NOT NULL, stock INTEGER NOT NULL, count INTEGER NOT NULL, buy_price REAL NOT NULL,
    PRIMARY KEY (player, stock)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);
)";

// A stepped statement is reset on every path so the next use starts clean.
struct Reset {
    sqlite3_stmt* St;
    ~Reset() {
        sqlite3_reset(St);
        sqlite3_clear_bindings(St);
    }
};

int64_t I64(sqlite3_stmt* st, int col) {
    return sqlite3_column_int64(st, col);
}

std::string Text(sqlite3_stmt* st, int col) {
    const auto* p = sqlite3_column_text(st, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

// When the log is copied back: SQLite's default point. A copy takes about 2 ms here once the log is written
// out ahead of it; copying less often makes each copy longer (a stall then sets the slowest replies), copying
// more often costs the writer more in all.
constexpr int kCopyBackPages = 1000;
// Where the writer copies back at its commit, as SQLite would, when nobody called TendLog.
constexpr int kCopyBackInCommitPages = 4 * kCopyBackPages;
// How much new log the kernel is asked to write out at once. The copy's first sync waits for the whole log on
// disk: 4 MB took 6 ms of the copy's 7, which the kernel does in the background if asked as the log grows.
constexpr int kWriteOutPages = 128;

} // namespace

SqliteEngine::~SqliteEngine() {
    for (auto& [sql, st] : m_Statements) {
        sqlite3_finalize(st);
    }
    if (m_Db) {
        sqlite3_close(m_Db);
    }
    if (m_LogFd >= 0) {
        ::close(m_LogFd);
    }
}

std::unique_ptr<SqliteEngine> SqliteEngine::Open(const std::string& path, std::string& error, int busyTimeoutMs) {
    std::unique_ptr<SqliteEngine> e(new SqliteEngine());
    if (sqlite3_open_v2(path.c_str(), &e->m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open database " + path + ": " + (e->m_Db ? sqlite3_errmsg(e->m_Db) : "out of memory");
        return nullptr;
    }
    // Without it a backup or an operator's query holding the lock for a moment fails every write at once.
    sqlite3_busy_timeout(e->m_Db, busyTimeoutMs);
    try {
        e->Exec("PRAGMA journal_mode=WAL");
        e->Exec("PRAGMA synchronous=NORMAL");
        e->Exec("PRAGMA foreign_keys=ON");
        // The rows every request reads and writes stay in memory even with many thousands of players.
        e->Exec("PRAGMA cache_size=-65536");
        e->Exec(kSchema);
    } catch (const std::exception& ex) {
        error = ex.what();
        return nullptr;
    }
    // In place of SQLite's automatic copy, which is itself such a hook.
    sqlite3_wal_hook(e->m_Db, &SqliteEngine::OnLogCommit, e.get());
    return e;
}

int SqliteEngine::OnLogCommit(void* self, sqlite3* db, const char* name, int pages) {
    auto* s = static_cast<SqliteEngine*>(self);
    if (pages < s->m_LogPages) {
        s->m_LogPagesWritten = 0; // the log starts again from its beginning
    }
    s->m_LogPages = pages;
    if (pages >= kCopyBackInCommitPages) {
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        s->m_LogPages = 0;
        s->m_LogPagesWritten = 0;
    }
    return SQLITE_OK;
}

void SqliteEngine::StartLogWriteOut() {
    if (m_LogFd < 0) {
        // Empty for a database in memory. The log lives as long as this connection, so one descriptor serves.
        const char* db = sqlite3_db_filename(m_Db, "main");
        if (!db || !*db) {
            return;
        }
        m_LogFd = ::open((std::string(db) + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        if (m_LogFd < 0) {
            return;
        }
    }
    // Asks only: the kernel writes in the background, and a failure costs the copy's sync its time, no data.
    sync_file_range(m_LogFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void SqliteEngine::TendLog() {
    if (sqlite3_get_autocommit(m_Db) == 0) {
        return;
    }
    if (m_LogPages - m_LogPagesWritten >= kWriteOutPages) {
        StartLogWriteOut();
        m_LogPagesWritten = m_LogPages;
    }
    if (m_LogPages < kCopyBackPages) {
        return;
    }
    m_LogPages = 0;
    m_LogPagesWritten = 0;
    if (const int rc = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        rc != SQLITE_OK && rc != SQLITE_BUSY) {
        spdlog::warn("storage: copying the log back failed: {}", sqlite3_errmsg(m_Db));
    }
}

void SqliteEngine::Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string text = msg ? msg : "unknown error";
        sqlite3_free(msg);
        throw std::runtime_error("sqlite: " + text);
    }
}

sqlite3_stmt* SqliteEngine::Prepare(const char* sql) {
    auto it = m_Statements.find(sql);
    if (it != m_Statements.end()) {
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_Db, sql, -1, &st, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(m_Db));
    }
    m_Statements.emplace(sql, st);
    return st;
}

bool SqliteEngine::Step(sqlite3_stmt* st) {
    Reset r{st};
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        spdlog::error("sqlite: {}", sqlite3_errmsg(m_Db));
        return false;
    }
    return true;
}

bool SqliteEngine::Begin() {
    return Step(Prepare("BEGIN IMMEDIATE"));
}

bool SqliteEngine::Commit() {
    if (Step(Prepare("COMMIT"))) {
        return true;
    }
    Rollback();
    return false;
}

void SqliteEngine::Rollback() {
    // A failed COMMIT may leave the transaction open; without a rollback the next BEGIN would fail too.
    if (!sqlite3_get_autocommit(m_Db)) {
        sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

namespace {

constexpr const char* kPlayerColumns = "SELECT id, user_key, name, is_ai, money, grid_node, into_node, ad_times, "
                                       "last_ad_time, role_id, score, state, pending_rent, stop_until FROM players";

PlayerRecord PlayerRow(sqlite3_stmt* st) {
    PlayerRecord p;
    p.Id = static_cast<uint64_t>(I64(st, 0));
    p.UserKey = Text(st, 1);
    p.Name = Text(st, 2);
    p.IsAi = I64(st, 3) != 0;
    p.Money = sqlite3_column_double(st, 4);
    p.GridNode = static_cast<uint32_t>(I64(st, 5));
    p.IsIntoNode = I64(st, 6) != 0;
    p.AdRewardTimes = static_cast<uint32_t>(I64(st, 7));
    p.LastAdRewardTime = I64(st, 8);
    p.RoleId = static_cast<uint32_t>(I64(st, 9));
    p.Score = static_cast<uint32_t>(I64(st, 10));
    p.State = static_cast<uint32_t>(I64(st, 11));
    p.PendingRent = sqlite3_column_double(st, 12);
    p.StopUntilMs = I64(st, 13);
    return p;
}

HoldingRecord HoldingRow(sqlite3_stmt* st) {
    return {static_cast<uint64_t>(I64(st, 0)), static_cast<uint64_t>(I64(st, 1)), static_cast<int32_t>(I64(st, 2)),
            sqlite3_column_double(st, 3)};
}

} // namespace

std::vector<PlayerRecord> SqliteEngine::LoadPlayers() {
    static const std::string sql = std::string(kPlayerColumns) + " ORDER BY id";
    auto* st = Prepare(sql.c_str());
    Reset r{st};
    std::vector<PlayerRecord> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back(PlayerRow(st));
    }
    return out;
}

std::optional<PlayerRecord> SqliteEngine::LoadPlayer(uint64_t id) {
    static const std::string sql = std::string(kPlayerColumns) + " WHERE id = ?1";
    auto* st = Prepare(sql.c_str());
    Reset r{st};
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(id));
    if (sqlite3_step(st) != SQLITE_ROW) {
        return std::nullopt;
    }
    return PlayerRow(st);
}

std::vector<HoldingRecord> SqliteEngine::LoadHoldingsOf(uint64_t player) {
    auto* st = Prepare("SELECT player, stock, count, buy_price FROM holdings WHERE player = ?1");
    Reset r{st};
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(player));
    std::vector<HoldingRecord> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back(HoldingRow(st));
    }
    return out;
}

std::vector<StockRecord> SqliteEngine::LoadStocks() {
    std::map<uint64_t, StockRecord> stocks;
    {
        auto* st = Prepare("SELECT id, base_price, price, broken FROM stocks");
        Reset r{st};
        while (sqlite3_step(st) == SQLITE_ROW) {
            StockRecord s;
            s.Id = static_cast<uint64_t>(I64(st, 0));
            s.BasePrice = sqlite3_column_double(st, 1);
            s.Price = sqlite3_column_double(st, 2);
            s.Broken = I64(st, 3) != 0;
            s.Hours.fill(static_cast<float>(s.BasePrice));
            stocks.emplace(s.Id, s);
        }
    }
    {
        auto* st = Prepare("SELECT stock, hour, price FROM stock_hours");
        Reset r{st};
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto it = stocks.find(static_cast<uint64_t>(I64(st, 0)));
            const int64_t hour = I64(st, 1);
            if (it != stocks.end() && hour >= 0 && hour < 24) {
                it->second.Hours[static_cast<size_t>(hour)] = static_cast<float>(sqlite3_column_double(st, 2));
            }
        }
    }
    {
        auto* st = Prepare("SELECT stock, price FROM stock_days ORDER BY stock, day");
        Reset r{st};
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto it = stocks.find(static_cast<uint64_t>(I64(st, 0)));
            if (it != stocks.end()) {
                it->second.Days.push_back(static_cast<float>(sqlite3_column_double(st, 1)));
            }
        }
    }
    std::vector<StockRecord> out;
    for (auto& [id, s] : stocks) {
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<HouseRecord> SqliteEngine::LoadHouses() {
    auto* st = Prepare("SELECT node, owner, expiry FROM houses");
    Reset r{st};
    std::vector<HouseRecord> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back({static_cast<int32_t>(I64(st, 0)), static_cast<uint64_t>(I64(st, 1)), I64(st, 2)});
    }
    return out;
}

std::vector<HoldingRecord> SqliteEngine::LoadHoldings() {
    auto* st = Prepare("SELECT player, stock, count, buy_price FROM holdings");
    Reset r{st};
    std::vector<HoldingRecord> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back(HoldingRow(st));
    }
    return out;
}

int64_t SqliteEngine::LoadMeta(const std::string& key, int64_t fallback) {
    auto* st = Prepare("SELECT value FROM meta WHERE key = ?1");
    Reset r{st};
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(st) == SQLITE_ROW ? I64(st, 0) : fallback;
}

uint64_t SqliteEngine::InsertPlayer(const std::string& userKey) {
    auto* st = Prepare("INSERT INTO players (user_key) VALUES (?1)");
    sqlite3_bind_text(st, 1, userKey.c_str(), static_cast<int>(userKey.size()), SQLITE_TRANSIENT);
    // The last insert id is that of an earlier row when this insert failed.
    return Step(st) ? static_cast<uint64_t>(sqlite3_last_insert_rowid(m_Db)) : 0;
}

bool SqliteEngine::SavePlayer(const PlayerRecord& p) {
    auto* st = Prepare("UPDATE players SET is_ai = ?2, money = ?3, grid_node = ?4, into_node = ?5, ad_times = ?6, "
                       "last_ad_time = ?7, role_id = ?8, score = ?9, state = ?10, stop_until = ?11 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(p.Id));
    sqlite3_bind_int(st, 2, p.IsAi ? 1 : 0);
    sqlite3_bind_double(st, 3, p.Money);
    sqlite3_bind_int64(st, 4, p.GridNode);
    sqlite3_bind_int(st, 5, p.IsIntoNode ? 1 : 0);
    sqlite3_bind_int64(st, 6, p.AdRewardTimes);
    sqlite3_bind_int64(st, 7, p.LastAdRewardTime);
    sqlite3_bind_int64(st, 8, p.RoleId);
    sqlite3_bind_int64(st, 9, p.Score);
    sqlite3_bind_int64(st, 10, p.State);
    sqlite3_bind_int64(st, 11, p.StopUntilMs);
    return Step(st);
}

bool SqliteEngine::SaveName(const PlayerRecord& p) {
    auto* st = Prepare("UPDATE players SET name = ?2 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(p.Id));
    if (p.Name.empty()) {
        // NULL, not "", so that the unique index allows many players without a name.
        sqlite3_bind_null(st, 2);
    } else {
        sqlite3_bind_text(st, 2, p.Name.c_str(), static_cast<int>(p.Name.size()), SQLITE_TRANSIENT);
    }
    return Step(st);
}

bool SqliteEngine::SaveStock(const StockRecord& s) {
    auto* st = Prepare("INSERT INTO stocks (id, base_price, price, broken) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT(id) DO UPDATE SET base_price = ?2, price = ?3, broken = ?4");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(s.Id));
    sqlite3_bind_double(st, 2, s.BasePrice);
    sqlite3_bind_double(st, 3, s.Price);
    sqlite3_bind_int(st, 4, s.Broken ? 1 : 0);
    return Step(st);
}

bool SqliteEngine::SaveHourPrice(uint64_t stock, int hour, float price) {
    auto* st = Prepare("INSERT INTO stock_hours (stock, hour, price) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(stock, hour) DO UPDATE SET price = ?3");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(stock));
    sqlite3_bind_int(st, 2, hour);
    sqlite3_bind_double(st, 3, price);
    return Step(st);
}

bool SqliteEngine::SaveDayPrice(uint64_t stock, int64_t day, float price) {
    auto* st = Prepare("INSERT INTO stock_days (stock, day, price) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(stock, day) DO UPDATE SET price = ?3");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(stock));
    sqlite3_bind_int64(st, 2, day);
    sqlite3_bind_double(st, 3, price);
    return Step(st);
}

bool SqliteEngine::SaveHouse(const HouseRecord& h) {
    if (h.Owner == 0) {
        auto* st = Prepare("DELETE FROM houses WHERE node = ?1");
        sqlite3_bind_int(st, 1, h.Node);
        return Step(st);
    }
    auto* st = Prepare("INSERT INTO houses (node, owner, expiry) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(node) DO UPDATE SET owner = ?2, expiry = ?3");
    sqlite3_bind_int(st, 1, h.Node);
    sqlite3_bind_int64(st, 2, static_cast<int64_t>(h.Owner));
    sqlite3_bind_int64(st, 3, h.ExpiryMs);
    return Step(st);
}

bool SqliteEngine::SaveHolding(const HoldingRecord& h) {
    if (h.Count <= 0) {
        auto* st = Prepare("DELETE FROM holdings WHERE player = ?1 AND stock = ?2");
        sqlite3_bind_int64(st, 1, static_cast<int64_t>(h.Player));
        sqlite3_bind_int64(st, 2, static_cast<int64_t>(h.Stock));
        return Step(st);
    }
    auto* st = Prepare("INSERT INTO holdings (player, stock, count, buy_price) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT(player, stock) DO UPDATE SET count = ?3, buy_price = ?4");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(h.Player));
    sqlite3_bind_int64(st, 2, static_cast<int64_t>(h.Stock));
    sqlite3_bind_int(st, 3, h.Count);
    sqlite3_bind_double(st, 4, h.BuyPrice);
    return Step(st);
}

bool SqliteEngine::SaveMeta(const std::string& key, int64_t value) {
    auto* st = Prepare("INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, value);
    return Step(st);
}

bool SqliteEngine::AddPendingRent(uint64_t player, double amount) {
    auto* st = Prepare("UPDATE players SET pending_rent = pending_rent + ?2 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(player));
    sqlite3_bind_double(st, 2, amount);
    return Step(st);
}

// Whether a statement with RETURNING touched a row; none when it failed.
std::optional<bool> SqliteEngine::StepReturning(sqlite3_stmt* st) {
    Reset r{st};
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        // The statement's change is made once it has run to its end.
        return sqlite3_step(st) == SQLITE_DONE ? std::optional(true) : std::nullopt;
    }
    if (rc != SQLITE_DONE) {
        spdlog::error("sqlite: {}", sqlite3_errmsg(m_Db));
        return std::nullopt;
    }
    return false;
}

std::optional<bool> SqliteEngine::TakePendingRent(uint64_t player, double amount) {
    // A sum of amounts may sit a rounding below one of them.
    auto* st = Prepare("UPDATE players SET pending_rent = pending_rent - ?2 "
                       "WHERE id = ?1 AND pending_rent >= ?2 - 1e-6 RETURNING id");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(player));
    sqlite3_bind_double(st, 2, amount);
    return StepReturning(st);
}

std::optional<bool> SqliteEngine::ClaimHouse(const HouseRecord& h, int64_t nowMs) {
    auto* st = Prepare("INSERT INTO houses (node, owner, expiry) VALUES (?1, ?2, ?3) ON CONFLICT(node) DO UPDATE "
                       "SET owner = excluded.owner, expiry = excluded.expiry WHERE houses.expiry <= ?4 RETURNING node");
    sqlite3_bind_int(st, 1, h.Node);
    sqlite3_bind_int64(st, 2, static_cast<int64_t>(h.Owner));
    sqlite3_bind_int64(st, 3, h.ExpiryMs);
    sqlite3_bind_int64(st, 4, nowMs);
    return StepReturning(st);
}

bool SqliteEngine::ReleaseHouse(int32_t node, uint64_t owner, int64_t expiredBy) {
    auto* st = Prepare("DELETE FROM houses WHERE node = ?1 AND owner = ?2 AND expiry <= ?3");
    sqlite3_bind_int(st, 1, node);
    sqlite3_bind_int64(st, 2, static_cast<int64_t>(owner));
    sqlite3_bind_int64(st, 3, expiredBy);
    return Step(st);
}

bool SqliteEngine::MoveStockPrice(uint64_t stock, double from, double to, double floor, double cap, int hour) {
    auto* st = Prepare("UPDATE stocks SET price = CASE WHEN price = ?2 THEN ?3 "
                       "ELSE min(?5, max(?4, price * (?3 / ?2))) END WHERE id = ?1");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(stock));
    sqlite3_bind_double(st, 2, from);
    sqlite3_bind_double(st, 3, to);
    sqlite3_bind_double(st, 4, floor);
    sqlite3_bind_double(st, 5, cap);
    if (!Step(st)) {
        return false;
    }
    auto* hours = Prepare("INSERT INTO stock_hours (stock, hour, price) SELECT id, ?2, price FROM stocks "
                          "WHERE id = ?1 ON CONFLICT(stock, hour) DO UPDATE SET price = excluded.price");
    sqlite3_bind_int64(hours, 1, static_cast<int64_t>(stock));
    sqlite3_bind_int(hours, 2, hour);
    return Step(hours);
}

bool SqliteEngine::MarkStockBroken(uint64_t stock) {
    auto* st = Prepare("UPDATE stocks SET broken = 1 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(stock));
    return Step(st);
}

} // namespace rb::server
