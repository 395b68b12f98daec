#include "server/store/Storage.h"

#include "server/store/PostgresEngine.h"
#include "server/store/SqliteEngine.h"

#include <spdlog/spdlog.h>

namespace rb::server {

Storage::Storage() = default;
Storage::~Storage() = default;

bool Storage::IsServerAddress(const std::string& path) {
    return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

bool Storage::Open(const std::string& path, std::string& error, int busyTimeoutMs) {
    if (IsServerAddress(path)) {
        m_Engine = PostgresEngine::Open(path, error, busyTimeoutMs);
    } else {
        m_Engine = SqliteEngine::Open(path, error, busyTimeoutMs);
    }
    return m_Engine != nullptr;
}

void Storage::TendLog() {
    if (m_Depth == 0) {
        m_Engine->TendLog();
    }
}

std::vector<PlayerRecord> Storage::LoadPlayers() {
    return m_Engine->LoadPlayers();
}

std::vector<StockRecord> Storage::LoadStocks() {
    return m_Engine->LoadStocks();
}

std::vector<HouseRecord> Storage::LoadHouses() {
    return m_Engine->LoadHouses();
}

std::vector<HoldingRecord> Storage::LoadHoldings() {
    return m_Engine->LoadHoldings();
}

int64_t Storage::LoadMeta(const std::string& key, int64_t fallback) {
    return m_Engine->LoadMeta(key, fallback);
}

std::optional<PlayerRecord> Storage::LoadPlayer(uint64_t id) {
    return m_Engine->LoadPlayer(id);
}

std::vector<HoldingRecord> Storage::LoadHoldingsOf(uint64_t player) {
    return m_Engine->LoadHoldingsOf(player);
}

void Storage::Wrote(bool ok) {
    if (!ok && m_Depth > 0) {
        m_Failed = true;
    }
}

uint64_t Storage::InsertPlayer(const std::string& userKey) {
    if (!MayWrite()) {
        return 0;
    }
    const uint64_t id = m_Engine->InsertPlayer(userKey);
    Wrote(id != 0);
    return id;
}

void Storage::SavePlayer(const PlayerRecord& p) {
    if (MayWrite()) {
        Wrote(m_Engine->SavePlayer(p));
    }
}

void Storage::SaveName(const PlayerRecord& p) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveName(p));
    }
}

void Storage::SaveStock(const StockRecord& s) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveStock(s));
    }
}

void Storage::SaveHourPrice(uint64_t stock, int hour, float price) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveHourPrice(stock, hour, price));
    }
}

void Storage::SaveDayPrice(uint64_t stock, int64_t day, float price) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveDayPrice(stock, day, price));
    }
}

void Storage::SaveHouse(const HouseRecord& h) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveHouse(h));
    }
}

void Storage::SaveHolding(const HoldingRecord& h) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveHolding(h));
    }
}

void Storage::SaveMeta(const std::string& key, int64_t value) {
    if (MayWrite()) {
        Wrote(m_Engine->SaveMeta(key, value));
    }
}

void Storage::AddPendingRent(uint64_t player, double amount) {
    if (MayWrite()) {
        Wrote(m_Engine->AddPendingRent(player, amount));
    }
}

bool Storage::TakePendingRent(uint64_t player, double amount) {
    if (!MayWrite()) {
        return false;
    }
    const auto taken = m_Engine->TakePendingRent(player, amount);
    Wrote(taken.has_value());
    return taken.value_or(false);
}

bool Storage::ClaimHouse(const HouseRecord& h, int64_t nowMs) {
    if (!MayWrite()) {
        return false;
    }
    const auto claimed = m_Engine->ClaimHouse(h, nowMs);
    Wrote(claimed.has_value());
    return claimed.value_or(false);
}

void Storage::ReleaseHouse(int32_t node, uint64_t owner, int64_t expiredBy) {
    if (MayWrite()) {
        Wrote(m_Engine->ReleaseHouse(node, owner, expiredBy));
    }
}

void Storage::MoveStockPrice(uint64_t stock, double from, double to, double floor, double cap, int hour) {
    if (MayWrite()) {
        Wrote(m_Engine->MoveStockPrice(stock, from, to, floor, cap, hour));
    }
}

void Storage::MarkStockBroken(uint64_t stock) {
    if (MayWrite()) {
        Wrote(m_Engine->MarkStockBroken(stock));
    }
}

void Storage::Begin() {
    if (m_Depth++ == 0) {
        m_Failed = !m_Engine->Begin();
    }
}

bool Storage::Commit() {
    if (--m_Depth != 0) {
        return !m_Failed;
    }
    if (!m_Failed && m_Engine->Commit()) {
        return true;
    }
    if (!m_Failed) {
        m_Failed = true; // the engine has rolled back already
    } else {
        m_Engine->Rollback();
    }
    spdlog::error("storage: a transaction was not stored and is rolled back");
    return false;
}

} // namespace rb::server
