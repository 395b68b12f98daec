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

constexpr uint64_t kTrader = 1;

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
    const std::vector<Case> cases = {
        {"fell since the last look", 10.0, 9.9, 9.0, 3},
        {"up 5% on the price paid", 10.5, 10.5, 10.0, 3},
        {"steady", 10.0, 10.0, 10.0, 0},
        {"rising, short of the profit", 10.0, 10.4, 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AiTrader trader(5);
        trader.Turn(kTrader, 0, {Quote(2, c.Before, 5, c.BuyPrice)});
        const auto sells = Sells(trader.Turn(kTrader, 0, {Quote(2, c.Now, 5, c.BuyPrice)}));
        ASSERT_EQ(sells.size(), c.Sold ? 1u : 0u);
        if (c.Sold) {
            EXPECT_EQ(sells[0].Stock, 2u);
            EXPECT_EQ(sells[0].Count, c.Sold);
        }
    }
    AiTrader trader(5);
    trader.Turn(kTrader, 5000, {Quote(2, 10)});
    for (int turn = 0; turn < 20; ++turn) {
        const double price = 9.0 - turn * 0.1;
        for (const auto& order : trader.Turn(kTrader, 5000, {Quote(2, price)})) {
            EXPECT_FALSE(order.Buy) << turn;
        }
    }
}

} // namespace

} // namespace rb::server::test
