// The market: deals and their prices, the rank board and the name search, the daily and hourly history, and the
// computer players' trading.
#include "ServerFixture.h"
#include "game/GameStateFixture.h"
#include "server/game/GameState.h"

#include "RecordingSink.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace rb::server::test {
namespace {

using StockMarket = ServerFixture;
using StockMarketHistory = GameStateTest;

TEST_F(StockMarket, StockDealsMovePricesAndCheckEveryField) {
    TestPlayer a = Join("A1", "买家");
    TestPlayer b = Join("B2", "股票");
    const float base = PriceOf(a, b.Uid);
    EXPECT_FLOAT_EQ(base, Settings.StockBasePrice);

    const float money = Money(a);
    const auto bought = Deal(a, true, b.Uid, 10);
    EXPECT_EQ(bought.err(), ptm::NoneError);
    EXPECT_TRUE(bought.isbuy());
    EXPECT_EQ(bought.changecount(), 10);
    EXPECT_EQ(bought.stock().count(), 10);
    EXPECT_LT(bought.resultmoney(), money - 10 * base + 0.01f);
    const float raised = PriceOf(a, b.Uid);
    EXPECT_GT(raised, base);

    const auto sold = Deal(a, false, b.Uid, 10);
    EXPECT_EQ(sold.err(), ptm::NoneError);
    EXPECT_FALSE(sold.isbuy());
    EXPECT_LT(PriceOf(a, b.Uid), raised);
    // A round trip never makes money.
    EXPECT_LE(Money(a), money);

    const float now = Money(a);
    struct Case {
        const char* What;
        bool Buy;
        uint64_t Stock;
        int32_t Count;
        ptm::ESrvErrCode Err;
    };
    const Case cases[] = {
        {"buy none", true, b.Uid, 0, ptm::ErrorCount},
        {"buy negative", true, b.Uid, -5, ptm::ErrorCount},
        {"buy too many at once", true, b.Uid, Settings.MaxTradeCount + 1, ptm::ErrorCount},
        {"buy unknown stock", true, 987654321, 1, ptm::NoStock},
        {"buy more than the money", true, b.Uid, Settings.MaxTradeCount, ptm::MoneyNotEnough},
        {"sell unheld", false, b.Uid, 1, ptm::NoStock},
        {"sell unknown", false, 987654321, 1, ptm::NoStock},
        {"sell negative", false, b.Uid, -1, ptm::ErrorCount},
    };
    for (const auto& c : cases) {
        const auto r = Deal(a, c.Buy, c.Stock, c.Count);
        EXPECT_EQ(r.err(), c.Err) << c.What;
        EXPECT_FLOAT_EQ(r.resultmoney(), now) << c.What;
    }
    EXPECT_EQ(Deal(a, true, b.Uid, 2).err(), ptm::NoneError);
    EXPECT_EQ(Deal(a, false, b.Uid, 3).err(), ptm::ErrorCount);

    // Hourly history: 24 prices, the current hour at the traded price.
    ptm::StockHourHistroyReq hours;
    hours.set_stockid(b.Uid);
    a.Net->Send(ptm::Cmd_StockHourHistroyReq, hours);
    const auto history = a.Net->Await<ptm::StockHourHistroyResp>(ptm::Cmd_StockHourHistroyResp);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->prices_size(), 24);
    EXPECT_EQ(history->stockname(), "股票");
    const int hour = static_cast<int>((Clock->NowMs() / 3600000) % 24);
    EXPECT_FLOAT_EQ(history->prices(hour), PriceOf(a, b.Uid));
}

TEST_F(StockMarket, RankBoardPagesAndNameSearch) {
    std::vector<TestPlayer> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(Connect("U" + std::to_string(i)));
        ptm::SetNameReq name;
        name.set_playername("玩家" + std::to_string(i));
        players.back().Net->Send(ptm::Cmd_SetNameReq, name);
        ASSERT_TRUE(players.back().Net->Await(ptm::Cmd_SetNameResp));
    }
    TestPlayer& me = players[0];
    // One stock rises above the rest and leads the board.
    ASSERT_EQ(Deal(me, true, players[5].Uid, 50).err(), ptm::NoneError);

    auto page = [&](uint32_t n) {
        ptm::RankBoardReq req;
        req.set_page(n);
        me.Net->Send(ptm::Cmd_RankBoardReq, req);
        return me.Net->Await<ptm::RankBoardResp>(ptm::Cmd_RankBoardResp).value_or(ptm::RankBoardResp());
    };
    const auto first = page(1);
    EXPECT_EQ(first.page(), 1);
    EXPECT_EQ(first.totalpage(), 2);
    ASSERT_EQ(first.items_size(), 10);
    EXPECT_EQ(first.items(0).dbid(), players[5].Uid);
    EXPECT_EQ(first.items(0).playername(), "玩家5");
    for (int i = 0; i < first.items_size(); ++i) {
        EXPECT_EQ(first.items(i).index(), static_cast<uint32_t>(i + 1));
        if (i > 0) {
            EXPECT_GE(first.items(i - 1).price(), first.items(i).price());
        }
    }
    const auto second = page(2);
    EXPECT_EQ(second.page(), 2);
    EXPECT_EQ(second.items_size(), 2);
    EXPECT_EQ(second.items(0).index(), 11u);
    EXPECT_EQ(page(9).page(), 2);
    EXPECT_EQ(page(0).page(), 1);

    me.Net->Send(ptm::Cmd_MineRankReq, ptm::MineRankReq());
    const auto mine = me.Net->Await<ptm::MineRankResp>(ptm::Cmd_MineRankResp);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->data().dbid(), me.Uid);
    EXPECT_GE(mine->data().index(), 2u);

    auto search = [&](const std::string& key) {
        ptm::SearchReq req;
        req.set_key(key);
        me.Net->Send(ptm::Cmd_SearchReq, req);
        return me.Net->Await<ptm::SearchResp>(ptm::Cmd_SearchResp).value_or(ptm::SearchResp());
    };
    const auto found = search("玩家1");
    EXPECT_EQ(found.key(), "玩家1");
    ASSERT_EQ(found.items_size(), 3); // 玩家1, 玩家10, 玩家11
    for (const auto& item : found.items()) {
        EXPECT_EQ(item.playername().rfind("玩家1", 0), 0u);
    }
    EXPECT_EQ(search("nobody").items_size(), 0);
    EXPECT_EQ(search("").items_size(), 0);
}

TEST_F(StockMarketHistory, EachDayClosesAtItsLastPriceAndTheHistoryKeepsThirtyDaysAcrossARestart) {
    const uint64_t a = Join("A", false);
    std::vector<float> closes;
    for (int day = 0; day < 35; ++day) {
        Buy(a, a, 1);
        closes.push_back(Price(a, a));
        // Past midnight: the day closes at the price it ended with.
        Clock.Advance(kDayMs);
        Game->Tick();
        const auto days = Days(a, a);
        const size_t kept = std::min<size_t>(closes.size(), 30);
        ASSERT_EQ(days.size(), kept + 1) << "day " << day;
        EXPECT_EQ(std::vector<float>(days.begin(), days.end() - 1),
                  std::vector<float>(closes.end() - static_cast<long>(kept), closes.end()));
        EXPECT_EQ(days.back(), closes.back()) << "today is the current price";
    }
    // The new day's first hour carries the price the old day closed at.
    EXPECT_EQ(Hours(a, a)[0], closes.back());
    const auto before = Days(a, a);

    Restart();
    Game->Connect(a, 1);
    EXPECT_EQ(Price(a, a), closes.back()) << "the traded price is stored";
    EXPECT_EQ(Days(a, a), before) << "35 stored days load as the last 30";
    EXPECT_EQ(Hours(a, a)[0], closes.back());
}

TEST_F(StockMarketHistory, HoursWithinADayOverwriteTheirOwnSlotOnly) {
    const uint64_t a = Join("A", false);
    Clock.Advance(5 * kHourMs);
    Game->Tick();
    Buy(a, a, 10);
    const float moved = Price(a, a);
    auto hours = Hours(a, a);
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[5], moved);
    EXPECT_EQ(hours[4], static_cast<float>(Settings.StockBasePrice));
    Clock.Advance(kHourMs);
    Game->Tick();
    hours = Hours(a, a);
    EXPECT_EQ(hours[6], moved) << "a new hour opens at the last price";
    EXPECT_EQ(Days(a, a).size(), 1u) << "no day closed within the day";
}

TEST_F(StockMarketHistory, AnUnknownStockHasAnEmptyHistory) {
    const uint64_t a = Join("A", false);
    EXPECT_TRUE(Days(a, 999).empty());
    EXPECT_TRUE(Hours(a, 999).empty());
}

// Giving up takes the player's shares as it takes its houses, and settles its own stock for its holders. Both
// walk the prices down as selling those shares would have, so that neither a holder of a stock the player
// bought nor a holder of the player's own stock gets more than the market would have paid: otherwise a player
// spends everything on a stock, gives up for the start money and sells again, or two players cash a pumped
// stock at its top.
TEST_F(StockMarketHistory, GivingUpTakesTheSharesAndPaysTheHoldersWhatSellingWouldHave) {
    const uint64_t broke = Join("G", true), first = Join("H1", true), second = Join("H2", true),
                   other = Join("O", true);
    for (const auto& [pid, n] :
         std::map<uint64_t, std::string>{{broke, "破产者"}, {first, "股东一"}, {second, "股东二"}, {other, "别人"}}) {
        ptm::SetNameReq req;
        req.set_playername(n);
        ASSERT_TRUE(Game->Handle(pid, ptm::Cmd_SetNameReq, req));
    }
    auto money = [&](uint64_t pid) {
        for (const auto& p : Db.LoadPlayers()) {
            if (p.Id == pid) {
                return p.Money;
            }
        }
        return -1.0;
    };
    auto deal = [&](uint64_t pid, uint64_t stock, int32_t count, bool buy) {
        ptm::BuyStockReq bought;
        bought.set_stockid(stock);
        bought.set_count(count);
        ptm::SellStockReq sold;
        sold.set_stockid(stock);
        sold.set_count(count);
        EXPECT_TRUE(buy ? Game->Handle(pid, ptm::Cmd_BuyStockReq, bought)
                        : Game->Handle(pid, ptm::Cmd_SellStockReq, sold));
        return Sink.Last<ptm::DealStockResp>(pid, ptm::Cmd_DealStockResp).value_or(ptm::DealStockResp()).err();
    };
    Buy(first, broke, 60);
    Buy(second, broke, 40);
    const double paidIn = 2 * Settings.StartMoney - money(first) - money(second);
    const double firstBefore = money(first), secondBefore = money(second);
    const float otherPrice = Price(broke, other);
    for (int32_t n = 512; n > 0 && money(broke) >= Settings.MinDiceMoney;) {
        if (deal(broke, other, n, true) != ptm::NoneError) {
            n /= 2;
        }
    }
    ASSERT_GT(Price(broke, other), otherPrice * 2);

    ASSERT_TRUE(Game->Handle(broke, ptm::Cmd_BrokenReq, ptm::BrokenReq()));
    ASSERT_TRUE(Sink.Last<ptm::BrokenNotify>(broke, ptm::Cmd_BrokenNotify));
    EXPECT_DOUBLE_EQ(money(broke), Settings.StartMoney);
    // The shares are gone, and so is what buying them did to the price.
    EXPECT_EQ(deal(broke, other, 1, false), ptm::NoStock);
    EXPECT_NEAR(Price(broke, other), otherPrice, 1e-4);
    // The holders get together what selling all of it would have fetched, each by the shares held.
    const double value = paidIn * (1 - Settings.SellFee);
    EXPECT_NEAR(money(first) - firstBefore, value * 0.6, 1e-6);
    EXPECT_NEAR(money(second) - secondBefore, value * 0.4, 1e-6);
    const auto told = Sink.Last<ptm::PlayerStockResp>(first, ptm::Cmd_PlayerStockResp);
    ASSERT_TRUE(told);
    ASSERT_EQ(told->items_size(), 1);
    EXPECT_EQ(told->items(0).stockid(), broke);
    EXPECT_EQ(told->items(0).count(), 0);
    EXPECT_TRUE(told->items(0).isbroken());

    // The stock trades no more and is shown nowhere, also after a restart.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(deal(first, broke, 1, true), ptm::NoStock);
        for (const auto& h : Db.LoadHoldings()) {
            EXPECT_NE(h.Player, broke);
            EXPECT_NE(h.Stock, broke);
        }
        ptm::RankBoardReq page;
        page.set_page(1);
        ASSERT_TRUE(Game->Handle(first, ptm::Cmd_RankBoardReq, page));
        const auto board = Sink.Last<ptm::RankBoardResp>(first, ptm::Cmd_RankBoardResp);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->items_size(), 3);
        for (const auto& item : board->items()) {
            EXPECT_NE(item.dbid(), broke);
        }
        ptm::SearchReq search;
        search.set_key("破产");
        ASSERT_TRUE(Game->Handle(first, ptm::Cmd_SearchReq, search));
        EXPECT_EQ(Sink.Last<ptm::SearchResp>(first, ptm::Cmd_SearchResp).value_or(ptm::SearchResp()).items_size(), 0);
        Restart();
        for (uint64_t pid : {broke, first}) {
            Game->Connect(pid, 1);
        }
    }
}

// A database of a server that let a bankrupt stock be kept: its holders are paid at the next start.
TEST_F(StockMarketHistory, AStockGivenUpBeforeItsHoldersWerePaidIsSettledAtTheNextStart) {
    const uint64_t broke = Join("G", true), holder = Join("H", true);
    Buy(holder, broke, 10);
    const double before = Db.LoadPlayers()[1].Money;
    Game.reset();
    for (StockRecord s : Db.LoadStocks()) {
        s.Broken = s.Id == broke;
        Db.SaveStock(s);
    }
    Restart();
    EXPECT_TRUE(Db.LoadHoldings().empty());
    EXPECT_GT(Db.LoadPlayers()[1].Money, before + 90);
}

// The board is kept in order as prices move rather than sorted per request; checked against a sort of the
// prices the market answers, after each trade, with a player named late and one never named.
TEST_F(StockMarketHistory, TheRankBoardFollowsEveryPriceMoveAndNamedPlayersOnly) {
    Settings.RankPageSize = 3;
    Restart();
    std::vector<uint64_t> ids;
    for (int i = 0; i < 7; ++i) {
        ids.push_back(Join("R" + std::to_string(i), false));
    }
    auto name = [&](uint64_t pid, const std::string& n) {
        ptm::SetNameReq req;
        req.set_playername(n);
        ASSERT_TRUE(Game->Handle(pid, ptm::Cmd_SetNameReq, req));
    };
    size_t named = 5; // ids[5] is named later, ids[6] never
    for (size_t i = 0; i < named; ++i) {
        name(ids[i], "玩家" + std::to_string(i));
    }
    auto expected = [&] {
        std::vector<std::pair<float, uint64_t>> byPrice;
        for (size_t i = 0; i < named; ++i) {
            byPrice.push_back({-Price(ids[0], ids[i]), ids[i]});
        }
        std::sort(byPrice.begin(), byPrice.end());
        std::vector<uint64_t> order;
        for (const auto& entry : byPrice) {
            order.push_back(entry.second);
        }
        return order;
    };
    auto board = [&] {
        std::vector<uint64_t> order;
        for (uint32_t page = 1; page <= 2; ++page) {
            ptm::RankBoardReq req;
            req.set_page(page);
            EXPECT_TRUE(Game->Handle(ids[0], ptm::Cmd_RankBoardReq, req));
            const auto resp = Sink.Last<ptm::RankBoardResp>(ids[0], ptm::Cmd_RankBoardResp);
            EXPECT_TRUE(resp);
            EXPECT_EQ(resp->totalpage(), 2);
            for (const auto& item : resp->items()) {
                EXPECT_EQ(item.index(), order.size() + 1);
                order.push_back(item.dbid());
            }
        }
        return order;
    };
    auto mine = [&](uint64_t pid) {
        EXPECT_TRUE(Game->Handle(pid, ptm::Cmd_MineRankReq, ptm::MineRankReq()));
        const auto resp = Sink.Last<ptm::MineRankResp>(pid, ptm::Cmd_MineRankResp);
        return resp ? resp->data().index() : 99u;
    };
    const struct {
        size_t Trader, Stock;
        int32_t Count;
        bool Sell;
    } trades[] = {{0, 3, 5, false}, {1, 4, 9, false}, {2, 3, 2, false}, {0, 3, 5, true},
                  {3, 0, 1, false}, {4, 4, 9, true},  {0, 5, 7, false}, {2, 1, 4, false}};
    for (const auto& t : trades) {
        if (t.Stock == 5) {
            name(ids[5], "后来"); // its price moves after; it stands where its price puts it
            named = 6;
        }
        if (t.Sell) {
            ptm::SellStockReq req;
            req.set_stockid(ids[t.Stock]);
            req.set_count(t.Count);
            ASSERT_TRUE(Game->Handle(ids[t.Trader], ptm::Cmd_SellStockReq, req));
        } else {
            Buy(ids[t.Trader], ids[t.Stock], t.Count);
        }
        const auto want = expected();
        EXPECT_EQ(board(), want) << "after trade " << (&t - trades);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(mine(want[i]), i + 1);
        }
    }
    EXPECT_EQ(mine(ids[6]), 0u) << "a player without a name is not on the board";

    ptm::SearchReq search;
    search.set_key("玩家");
    ASSERT_TRUE(Game->Handle(ids[0], ptm::Cmd_SearchReq, search));
    const auto found = Sink.Last<ptm::SearchResp>(ids[0], ptm::Cmd_SearchResp);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->items_size(), 3) << "a page of matches";
    const auto order = board();
    for (const auto& item : found->items()) {
        const auto at = std::find(order.begin(), order.end(), item.dbid());
        ASSERT_NE(at, order.end());
        EXPECT_EQ(item.index(), static_cast<uint32_t>(at - order.begin() + 1)) << "its rank on the board";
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
        game->AddAiPlayers(4);
        return game;
    }

    // Every stock's price after the computer players' turns of `seconds`.
    std::map<uint64_t, float> Play(GameState& game, int seconds) {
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
    uint64_t Human = 0;
};

TEST_F(Market, ComputerPlayersMoveThePricesTheSameWayForTheSameSeed) {
    // The prices every 5 seconds of two minutes.
    std::vector<std::map<uint64_t, float>> runs[2];
    for (auto& run : runs) {
        Storage storage;
        std::string error;
        ASSERT_TRUE(storage.Open(":memory:", error)) << error;
        Clock.Set(1'700'000'000'000);
        auto game = Open(storage);
        for (int i = 0; i < 24; ++i) {
            run.push_back(Play(*game, 5));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    std::map<uint64_t, int> rises;
    std::map<uint64_t, int> falls;
    for (std::size_t i = 1; i < runs[0].size(); ++i) {
        for (const auto& [id, price] : runs[0][i]) {
            const float before = runs[0][i - 1].at(id);
            rises[id] += price > before ? 1 : 0;
            falls[id] += price < before ? 1 : 0;
        }
    }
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
        Clock.Advance(3600 * 1000);
        Play(*game, 30);
        before = Hours(*game, Human);
    }
    ASSERT_EQ(before.size(), 24u);
    EXPECT_NE(std::count(before.begin(), before.end(), static_cast<float>(Settings.StockBasePrice)), 24);
    {
        Storage storage;
        std::string error;
        ASSERT_TRUE(storage.Open(path, error)) << error;
        auto game = std::make_unique<GameState>(Settings, *BoardData, storage, Clock, Sink);
        game->Connect(Human, 1);
        EXPECT_EQ(Hours(*game, Human), before);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
}

} // namespace
} // namespace rb::server::test
