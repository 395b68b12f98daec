// The game on an in-memory database that outlives it, shared by the game's, the cells' and the market's tests.
#pragma once

#include "server/game/GameState.h"

#include "RecordingSink.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"
#include "wireOrder.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rb::server::test {

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;

// One pawn record of an EntityAOIS message: entering or leaving, and whose.
struct AoiEntry {
    bool Enter = false;
    uint64_t EntityId = 0;
};

inline std::vector<AoiEntry> AoiEntries(const ptm::wire::EntityAOISInOrder& aoi) {
    std::vector<AoiEntry> out;
    for (const auto& d : aoi.data()) {
        ptm::EnterAOI e;
        EXPECT_FALSE(d.value().empty());
        EXPECT_TRUE(e.ParseFromString(d.value().substr(1)));
        out.push_back({d.value()[0] == '\x01', e.entityid()});
    }
    return out;
}

// The game on an in-memory database that outlives it, so a new GameState over the same storage is a restart.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        BoardData = Board::Load(std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage", error);
        ASSERT_TRUE(BoardData) << error;
        ASSERT_TRUE(Db.Open(":memory:", error)) << error;
        // Midnight, so that whole days step over day boundaries.
        Clock.Set(1'700'000'000'000 / kDayMs * kDayMs);
        Restart();
    }

    void Restart() {
        Game.reset();
        Game = std::make_unique<GameState>(Settings, *BoardData, Db, Clock, Sink);
        Game->Tick();
    }

    // A connected player; entity ids are those of this connection.
    uint64_t Join(const std::string& key, bool enterCell) {
        const uint64_t pid = Game->RegisterUser(key).value_or(0);
        EXPECT_NE(pid, 0u);
        Entity[pid] = Game->Connect(pid, 1);
        if (enterCell) {
            EXPECT_TRUE(Game->Handle(pid, ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
        }
        return pid;
    }

    void Buy(uint64_t pid, uint64_t stock, int32_t count) {
        ptm::BuyStockReq req;
        req.set_stockid(stock);
        req.set_count(count);
        ASSERT_TRUE(Game->Handle(pid, ptm::Cmd_BuyStockReq, req));
        const auto resp = Sink.Last<ptm::DealStockResp>(pid, ptm::Cmd_DealStockResp);
        ASSERT_TRUE(resp);
        ASSERT_EQ(resp->err(), ptm::NoneError);
    }

    float Price(uint64_t pid, uint64_t stock) {
        ptm::StockPriceReq req;
        req.add_dbids(stock);
        EXPECT_TRUE(Game->Handle(pid, ptm::Cmd_StockPriceReq, req));
        const auto resp = Sink.Last<ptm::StockPriceResp>(pid, ptm::Cmd_StockPriceResp);
        return resp && resp->items().count(stock) ? resp->items().at(stock) : -1.0f;
    }

    // The prices of a history request, the daily one or the hourly one.
    template <class Req, class Resp>
    std::vector<float> History(uint64_t pid, uint64_t stock, uint16_t reqId, uint16_t respId) {
        Req req;
        req.set_stockid(stock);
        EXPECT_TRUE(Game->Handle(pid, reqId, req));
        const auto resp = Sink.Last<Resp>(pid, respId);
        EXPECT_TRUE(resp);
        return resp ? std::vector<float>(resp->prices().begin(), resp->prices().end()) : std::vector<float>{};
    }
    std::vector<float> Days(uint64_t pid, uint64_t stock) {
        return History<ptm::StockDayHistroyReq, ptm::StockDayHistroyResp>(pid, stock, ptm::Cmd_StockDayHistroyReq,
                                                                          ptm::Cmd_StockDayHistroyResp);
    }
    std::vector<float> Hours(uint64_t pid, uint64_t stock) {
        return History<ptm::StockHourHistroyReq, ptm::StockHourHistroyResp>(pid, stock, ptm::Cmd_StockHourHistroyReq,
                                                                            ptm::Cmd_StockHourHistroyResp);
    }

    ServerSettings Settings;
    std::optional<Board> BoardData;
    Storage Db;
    ManualClock Clock;
    Recorder Sink;
    std::unique_ptr<GameState> Game;
    std::map<uint64_t, uint64_t> Entity;
};

} // namespace rb::server::test
