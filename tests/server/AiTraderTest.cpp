#include "server/game/AiTrader.h"
#include "server/game/GameState.h"

#include "RecordingSink.h"

#include "cmd.pb.h"
#include "game.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace rb::server::test {

namespace {

// Serves both as the id of the player trading and as the id of that player's own stock.
constexpr uint64_t kTrader = 1;

// The defaults describe a stock the trader holds no shares of.
AiTrader::Quote Quote(uint64_t stock, double price, int32_t held = 0, double buyPrice = 0) {
    return {stock, price, held, buyPrice};
}

std::vector<AiTrader::Order> Sells(const std::vector<AiTrader::Order>& orders) {
    std::vector<AiTrader::Order> sells;
    for (const auto& order : orders) {
        if (!order.Buy) {
            sells.push_back(order);
        }
    }
    return sells;
}

TEST(AiTrader, BuysAFewSharesOfOthersWithinItsMoneyAboveTheReserve) {
    AiTrader trader(3);
    int buys = 0;
    for (int turn = 0; turn < 40; ++turn) {
        // The trader's own stock is on offer at the joint lowest price, so its absence from the
        // orders is a real choice. Nothing is held, so a sell order would be wrong.
        for (const auto& order : trader.Turn(kTrader, 5000, {Quote(kTrader, 10), Quote(2, 10), Quote(3, 12)})) {
            ASSERT_TRUE(order.Buy);
            EXPECT_NE(order.Stock, kTrader);
            EXPECT_GE(order.Count, 1);
            EXPECT_LE(order.Count, AiTrader::MaxBuyCount);
            ++buys;
        }
    }
    // Roughly every other turn.
    EXPECT_GT(buys, 10);
    EXPECT_LT(buys, 30);
    AiTrader poor(3);
    for (int turn = 0; turn < 20; ++turn) {
        // Only 5 is left above the reserve, less than one share at 10 costs.
        EXPECT_TRUE(poor.Turn(kTrader, AiTrader::Reserve + 5, {Quote(2, 10)}).empty());
    }
}

TEST(AiTrader, SellsHalfOfAHoldingThatFellOrGainedEnoughAndNeverBuysAFallingOne) {
    struct Case {
        const char* Name;
        double Before;
        double Now;
        double BuyPrice;
        int32_t Sold;
    };
    // Five shares are held in each case, so a sale of half is 3, rounded up. The profit cases sit
    // on both sides of the limit: 10.5 over 10.0 is exactly 5%, 10.4 is 4%.
    const std::vector<Case> cases = {
        {"fell since the last look", 10.0, 9.9, 9.0, 3},
        {"up 5% on the price paid", 10.5, 10.5, 10.0, 3},
        {"steady", 10.0, 10.0, 10.0, 0},
        {"rising, short of the profit", 10.0, 10.4, 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AiTrader trader(5);
        // Gives the trader an earlier price to compare with. Its orders are ignored, and the next
        // quote reports five shares again whatever it asked to sell.
        trader.Turn(kTrader, 0, {Quote(2, c.Before, 5, c.BuyPrice)});
        const auto sells = Sells(trader.Turn(kTrader, 0, {Quote(2, c.Now, 5, c.BuyPrice)}));
        // Must stop the test on a mismatch, because sells[0] is read next.
        ASSERT_EQ(sells.size(), c.Sold ? 1u : 0u);
        if (c.Sold) {
            EXPECT_EQ(sells[0].Stock, 2u);
            EXPECT_EQ(sells[0].Count, c.Sold);
        }
    }
    AiTrader trader(5);
    trader.Turn(kTrader, 5000, {Quote(2, 10)});
    for (int turn = 0; turn < 20; ++turn) {
        // Runs from 9.0 down to 7.1, so every turn, the first included, is below the price seen
        // before it.
        const double price = 9.0 - turn * 0.1;
        for (const auto& order : trader.Turn(kTrader, 5000, {Quote(2, price)})) {
            EXPECT_FALSE(order.Buy) << turn;
        }
    }
}

// The game with computer players and one named human on a hand-stepped clock.
class Market : public ::testing::Test {
protected:
    void SetUp() override {
        Settings.Seed = 11;
        std::string error;
        BoardData = Board::Load(std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage", error);
        ASSERT_TRUE(BoardData) << error;
    }

    // A game over the database; the human joins it.
    std::unique_ptr<GameState> Open(Storage& storage) {
        auto game = std::make_unique<GameState>(Settings, *BoardData, storage, Clock, Sink);
        Human = game->RegisterUser("HUMAN").value_or(0);
        game->Connect(Human, 1);
        ptm::SetNameReq name;
        name.set_playername("玩家");
        game->Handle(Human, ptm::Cmd_SetNameReq, name);
        // One human and four computer players make the five stocks that Play asks for.
        game->AddAiPlayers(4);
        return game;
    }

    // Every stock's price after the computer players' turns of `seconds`.
    std::map<uint64_t, float> Play(GameState& game, int seconds) {
        // One tick per simulated second, so no turn is skipped by a larger jump of the clock.
        for (int s = 0; s < seconds; ++s) {
            Clock.Advance(1000);
            game.Tick();
        }
        std::vector<uint64_t> ids;
        for (uint64_t id = 1; id <= 5; ++id) {
            ids.push_back(id);
        }
        ptm::StockPriceReq req;
        for (uint64_t id : ids) {
            req.add_dbids(id);
        }
        game.Handle(Human, ptm::Cmd_StockPriceReq, req);
        const auto prices = Sink.Last<ptm::StockPriceResp>(Human, ptm::Cmd_StockPriceResp);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; a missing reply yields an empty map.
        EXPECT_TRUE(prices);
        return prices ? std::map<uint64_t, float>(prices->items().begin(), prices->items().end())
                      : std::map<uint64_t, float>{};
    }

    std::vector<float> Hours(GameState& game, uint64_t stock) {
        ptm::StockHourHistroyReq req;
        req.set_stockid(stock);
        game.Handle(Human, ptm::Cmd_StockHourHistroyReq, req);
        const auto history = Sink.Last<ptm::StockHourHistroyResp>(Human, ptm::Cmd_StockHourHistroyResp);
        EXPECT_TRUE(history);
        return history ? std::vector<float>(history->prices().begin(), history->prices().end()) : std::vector<float>{};
    }

    ServerSettings Settings;
    std::optional<Board> BoardData;
    ManualClock Clock;
    Recorder Sink;
    // Set by Open and kept afterwards, so a game reopened on the same database can connect the
    // same player.
    uint64_t Human = 0;
};

TEST_F(Market, ComputerPlayersMoveThePricesTheSameWayForTheSameSeed) {
    // The prices every 5 seconds of two minutes.
    std::vector<std::map<uint64_t, float>> runs[2];
    for (auto& run : runs) {
        Storage storage;
        std::string error;
        ASSERT_TRUE(storage.Open(":memory:", error)) << error;
        // Both runs start from the same time and an empty database, leaving the seed to decide the
        // trades.
        Clock.Set(1'700'000'000'000);
        auto game = Open(storage);
        for (int i = 0; i < 24; ++i) {
            run.push_back(Play(*game, 5));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    std::map<uint64_t, int> rises;
    std::map<uint64_t, int> falls;
    // Starts at 1 because each snapshot is compared with the one before: 24 snapshots give 23
    // comparisons.
    for (std::size_t i = 1; i < runs[0].size(); ++i) {
        for (const auto& [id, price] : runs[0][i]) {
            const float before = runs[0][i - 1].at(id);
            rises[id] += price > before ? 1 : 0;
            falls[id] += price < before ? 1 : 0;
        }
    }
    // Without this, two runs of empty replies would compare equal and the loop below would check
    // nothing.
    ASSERT_EQ(runs[0].back().size(), 5u);
    for (const auto& [id, price] : runs[0].back()) {
        // The human's stock among them, so a player alone with computer players sees it move.
        EXPECT_GT(rises[id], 0) << id;
        EXPECT_GT(falls[id], 0) << id;
    }
}

TEST_F(Market, TheHourlyHistorySurvivesARestart) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rb-market-test-" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(path);
    std::vector<float> before;
    {
        Storage storage;
        std::string error;
        ASSERT_TRUE(storage.Open(path, error)) << error;
        auto game = Open(storage);
        // Across an hour, so that two hours of the chart hold traded prices.
        Play(*game, 30);
        // Jumps the hour in one step without ticking; the next Play resumes the turns in the new
        // hour.
        Clock.Advance(3600 * 1000);
        Play(*game, 30);
        before = Hours(*game, Human);
    }
    ASSERT_EQ(before.size(), 24u);
    // At least one hour must differ from the base price, or a history rebuilt from defaults would
    // also pass the comparison after the restart.
    EXPECT_NE(std::count(before.begin(), before.end(), static_cast<float>(Settings.StockBasePrice)), 24);
    {
        Storage storage;
        std::string error;
        ASSERT_TRUE(storage.Open(path, error)) << error;
        // Built directly, not through Open, which would register the human and add computer
        // players again. No tick runs before the history is read, so what it returns was not
        // traded in this session.
        auto game = std::make_unique<GameState>(Settings, *BoardData, storage, Clock, Sink);
        game->Connect(Human, 1);
        EXPECT_EQ(Hours(*game, Human), before);
    }
    // SQLite may leave write-ahead log and shared-memory files beside the database; removing one
    // that does not exist is harmless.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
}

} // namespace

} // namespace rb::server::test
