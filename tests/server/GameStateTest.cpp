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

namespace {

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;

// One pawn record of an EntityAOIS message: entering or leaving, and whose.
struct AoiEntry {
    bool Enter = false;
    uint64_t EntityId = 0;
};

// Each record's value is one marker byte, 1 for entering, followed by a serialised EnterAOI.
// Leaving records are parsed the same way, since they carry the entity id too.
std::vector<AoiEntry> AoiEntries(const ptm::wire::EntityAOISInOrder& aoi) {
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
    // Board and storage come before Restart, which dereferences the one and hands over the other.
    // The integer division drops the part of the day already gone: 1'700'000'000'000 ms becomes
    // 1'699'920'000'000, the start of day 19675.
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
        // The old game is destroyed before the new one is built. Assigning alone would construct
        // the new one first, and for a moment two games would share the storage.
        Game.reset();
        Game = std::make_unique<GameState>(Settings, *BoardData, Db, Clock, Sink);
        Game->Tick();
    }

    // A connected player; entity ids are those of this connection.
    uint64_t Join(const std::string& key, bool enterCell) {
        // A failed registration becomes 0, which the next check refuses, so 0 stands for no
        // player.
        const uint64_t pid = Game->RegisterUser(key).value_or(0);
        EXPECT_NE(pid, 0u);
        // Kept by player id. A test that connects a player again by itself has to store the new
        // entity id here before it compares pawns.
        Entity[pid] = Game->Connect(pid, 1);
        if (enterCell) {
            EXPECT_TRUE(Game->Handle(pid, ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
        }
        return pid;
    }

    // An ASSERT leaves only the function it stands in: a refused purchase ends this helper and
    // fails the test, but the calling test runs on.
    void Buy(uint64_t pid, uint64_t stock, int32_t count) {
        ptm::BuyStockReq req;
        req.set_stockid(stock);
        req.set_count(count);
        ASSERT_TRUE(Game->Handle(pid, ptm::Cmd_BuyStockReq, req));
        const auto resp = Sink.Last<ptm::DealStockResp>(pid, ptm::Cmd_DealStockResp);
        ASSERT_TRUE(resp);
        ASSERT_EQ(resp->err(), ptm::NoneError);
    }

    // Asks for the price as a client would, through the given player. The result is -1 when no
    // answer came or it lacks the stock; count is asked first because at() needs the key to be
    // present.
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
        // The daily and hourly messages are different types with the same fields, stockid and
        // prices, so one template serves both. A missing response is recorded as a failure and
        // gives an empty list, so the caller can go on.
        Req req;
        req.set_stockid(stock);
        EXPECT_TRUE(Game->Handle(pid, reqId, req));
        const auto resp = Sink.Last<Resp>(pid, respId);
        EXPECT_TRUE(resp);
        return resp ? std::vector<float>(resp->prices().begin(), resp->prices().end()) : std::vector<float>{};
    }
    // The closed days, oldest first, with today's current price as the last entry: after two
    // closed days the list has three.
    std::vector<float> Days(uint64_t pid, uint64_t stock) {
        return History<ptm::StockDayHistroyReq, ptm::StockDayHistroyResp>(pid, stock, ptm::Cmd_StockDayHistroyReq,
                                                                          ptm::Cmd_StockDayHistroyResp);
    }
    // Slots by hour of the day, not by age: at 05:00 the current price stands in slot 5.
    std::vector<float> Hours(uint64_t pid, uint64_t stock) {
        return History<ptm::StockHourHistroyReq, ptm::StockHourHistroyResp>(pid, stock, ptm::Cmd_StockHourHistroyReq,
                                                                            ptm::Cmd_StockHourHistroyResp);
    }

    ServerSettings Settings;
    std::optional<Board> BoardData;
    Storage Db;
    ManualClock Clock;
    Recorder Sink;
    // Declared after the storage, clock and sink it works with. Members are destroyed in reverse
    // order, so the game goes before them.
    std::unique_ptr<GameState> Game;
    // Player id to the entity id of its connection.
    std::map<uint64_t, uint64_t> Entity;
};

TEST_F(GameStateTest, EachDayClosesAtItsLastPriceAndTheHistoryKeepsThirtyDaysAcrossARestart) {
    const uint64_t a = Join("A", false);
    std::vector<float> closes;
    // Five days more than the history keeps, so the oldest have to fall out.
    for (int day = 0; day < 35; ++day) {
        // One trade a day lets the closes differ, so a history shifted by a day would show.
        Buy(a, a, 1);
        closes.push_back(Price(a, a));
        // Past midnight: the day closes at the price it ended with.
        Clock.Advance(kDayMs);
        Game->Tick();
        const auto days = Days(a, a);
        // In the last round 35 days have closed: 30 are kept, and with today the list has 31
        // entries.
        const size_t kept = std::min<size_t>(closes.size(), 30);
        ASSERT_EQ(days.size(), kept + 1) << "day " << day;
        EXPECT_EQ(std::vector<float>(days.begin(), days.end() - 1),
                  std::vector<float>(closes.end() - static_cast<long>(kept), closes.end()));
        // Nothing has been traded since midnight, so the current price is still the last close.
        EXPECT_EQ(days.back(), closes.back()) << "today is the current price";
    }
    // The new day's first hour carries the price the old day closed at.
    EXPECT_EQ(Hours(a, a)[0], closes.back());
    const auto before = Days(a, a);

    Restart();
    // Connect alone, not Join: the player is already registered and only its connection went with
    // the old game.
    Game->Connect(a, 1);
    EXPECT_EQ(Price(a, a), closes.back()) << "the traded price is stored";
    EXPECT_EQ(Days(a, a), before) << "35 stored days load as the last 30";
    EXPECT_EQ(Hours(a, a)[0], closes.back());
}

// A name is stored apart from the rest of the player's row, which every move writes: a rename followed by
// trades must survive a restart, and the search must know the player by the new name only.
TEST_F(GameStateTest, ARenameSurvivesLaterMovesAndARestartAndTheSearchFollowsIt) {
    const uint64_t a = Join("A", true);
    auto name = [&](const std::string& n) {
        ptm::SetNameReq req;
        req.set_playername(n);
        ASSERT_TRUE(Game->Handle(a, ptm::Cmd_SetNameReq, req));
        const auto resp = Sink.Last<ptm::SetNameResp>(a, ptm::Cmd_SetNameResp);
        ASSERT_TRUE(resp);
        ASSERT_EQ(resp->err(), ptm::NoneError);
    };
    auto found = [&](const std::string& key) {
        ptm::SearchReq req;
        req.set_key(key);
        EXPECT_TRUE(Game->Handle(a, ptm::Cmd_SearchReq, req));
        const auto resp = Sink.Last<ptm::SearchResp>(a, ptm::Cmd_SearchResp);
        return resp ? resp->items_size() : -1;
    };
    // The two names share their second character, so the searches go by the first, which tells
    // them apart.
    name("旧名");
    EXPECT_EQ(found("旧"), 1);
    name("新名");
    Buy(a, a, 3);
    EXPECT_EQ(found("旧"), 0);
    EXPECT_EQ(found("新"), 1);

    Restart();
    Game->Connect(a, 1);
    EXPECT_EQ(found("旧"), 0);
    EXPECT_EQ(found("新名"), 1);
    // Looks past the game at the stored rows: there must be one player, under the new name.
    const auto stored = Db.LoadPlayers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "新名");
}

TEST_F(GameStateTest, HoursWithinADayOverwriteTheirOwnSlotOnly) {
    const uint64_t a = Join("A", false);
    // From midnight to 05:00 in one step. The hours passed over saw no trade, so slot 4 must still
    // hold the base price after the purchase moves slot 5.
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
    // Nothing was traded after 05:00, so slot 6 can only have its price from the hour before.
    hours = Hours(a, a);
    EXPECT_EQ(hours[6], moved) << "a new hour opens at the last price";
    EXPECT_EQ(Days(a, a).size(), 1u) << "no day closed within the day";
}

// An answer still has to come, only without prices: History records a failure when there is no
// response at all.
TEST_F(GameStateTest, AnUnknownStockHasAnEmptyHistory) {
    const uint64_t a = Join("A", false);
    EXPECT_TRUE(Days(a, 999).empty());
    EXPECT_TRUE(Hours(a, 999).empty());
}

TEST_F(GameStateTest, LeavingTheCellTellsTheOthersAndEndsTheirView) {
    const uint64_t a = Join("A", true);
    const uint64_t b = Join("B", true);
    // B arrived after A: B is shown A, A is told of B.
    const auto shown = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(shown);
    ASSERT_EQ(AoiEntries(*shown).size(), 1u);
    EXPECT_TRUE(AoiEntries(*shown)[0].Enter);
    EXPECT_EQ(AoiEntries(*shown)[0].EntityId, Entity[a]);

    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    EXPECT_TRUE(Sink.Last<ptm::ExitCellResp>(a, ptm::Cmd_ExitCellResp));
    // B's newest message, which has to be the news of A's departure and no longer the list from
    // its own arrival.
    const auto left = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(left);
    ASSERT_EQ(AoiEntries(*left).size(), 1u);
    EXPECT_FALSE(AoiEntries(*left)[0].Enter);
    EXPECT_EQ(AoiEntries(*left)[0].EntityId, Entity[a]);

    // Outside, a second leave is refused and A no longer sees B's turn.
    Sink.Frames.clear();
    // The frames were cleared just before, so from here on Last finds only what is sent outside
    // the cell. A refused request still counts as handled: Handle returns true and the refusal
    // arrives as a ServerError.
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    const auto refused = Sink.Last<ptm::ServerError>(a, ptm::Cmd_ServerError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errcode(), ptm::InValidRequest);
    ASSERT_TRUE(Game->Handle(b, ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq()));
    // B's own answer proves that the turn took place; without it, A's silence would prove nothing.
    EXPECT_TRUE(Sink.Last<ptm::ThrowDiceResp>(b, ptm::Cmd_ThrowDiceResp));
    EXPECT_FALSE(Sink.Last<ptm::ThrowDiceResp>(a, ptm::Cmd_ThrowDiceResp));

    // Back in, A is shown B again and B is told of A.
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
    // A's newest list, made for its second entry: B is the one pawn in it.
    const auto again = Sink.Last<ptm::wire::EntityAOISInOrder>(a, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(again);
    ASSERT_EQ(AoiEntries(*again).size(), 1u);
    EXPECT_EQ(AoiEntries(*again)[0].EntityId, Entity[b]);
    const auto back = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(back);
    EXPECT_TRUE(AoiEntries(*back)[0].Enter);
}

TEST_F(GameStateTest, ADisconnectLeavesTheCellAndOfflinePlayersAreNeverAddressed) {
    // Set before Restart, so the new game is built with the interval.
    Settings.AiTurnIntervalMs = 1000;
    Restart();
    // Added before anyone joins, so B's list on arrival holds the two computer players and A,
    // three records.
    Game->AddAiPlayers(2);
    const uint64_t a = Join("A", true);
    const uint64_t b = Join("B", true);
    const auto shown = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(shown);
    EXPECT_EQ(AoiEntries(*shown).size(), 3u) << "both computer players and A";
    Game->Disconnect(a);
    const auto left = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(left);
    EXPECT_FALSE(AoiEntries(*left)[0].Enter);
    Sink.Frames.clear();
    // Five steps of one turn interval each, to give the computer players turns to take while B
    // looks on.
    for (int i = 0; i < 5; ++i) {
        Clock.Advance(1000);
        Game->Tick();
    }
    EXPECT_TRUE(Sink.Last<ptm::ThrowDiceResp>(b, ptm::Cmd_ThrowDiceResp)) << "B watches the computer players";
    // Frames is keyed by player id. After the clear, an entry for A or a computer player would
    // mean that something was sent to one who is not connected.
    for (const auto& [pid, frames] : Sink.Frames) {
        EXPECT_EQ(pid, b) << "only the connected player is sent to";
    }
}

// Cells of two pawns: A and B share cell 1, C and E cell 2.
class BoundedCells : public GameStateTest {
protected:
    // The capacity must be set before the base SetUp builds the game, and the joins need that
    // game. Their order decides the cells: A and B fill cell 1, and C finds it full and comes into
    // cell 2.
    void SetUp() override {
        Settings.CellCapacity = 2;
        GameStateTest::SetUp();
        for (const char* key : {"A", "B", "C", "E"}) {
            Ids[key] = Join(key, true);
        }
    }

    // Taken from the latest EnterCellOk, so this is the cell last entered, even if the player has
    // left it since. 0 means that there was none.
    uint32_t CellOf(const char* key) {
        const auto ok = Sink.Last<ptm::EnterCellOk>(Ids[key], ptm::Cmd_EnterCellOk);
        EXPECT_TRUE(ok);
        return ok ? ok->cellid() : 0;
    }

    // The pawns the player was shown on its last entry.
    std::vector<uint64_t> Shown(const char* key) {
        // Reads the newest EntityAOIS, which is the entry list only while nobody has come or gone
        // since. After SetUp that holds for B and E, the last to arrive in their cells; A's newest
        // is the news of B. Without a message the list is empty.
        std::vector<uint64_t> out;
        if (const auto aoi = Sink.Last<ptm::wire::EntityAOISInOrder>(Ids[key], ptm::Cmd_EntityAOIS)) {
            for (const auto& e : AoiEntries(*aoi)) {
                out.push_back(e.EntityId);
            }
        }
        return out;
    }

    // Who of the four was told of what the player did.
    std::vector<std::string> Told(uint16_t id) {
        // Looks at everything recorded since the last clear, so clear Sink.Frames before the
        // action to be watched. Ids is ordered by key, so the result comes out sorted and can be
        // compared with a fixed list.
        std::vector<std::string> out;
        for (const auto& [key, pid] : Ids) {
            const auto ids = FrameIds(Sink, pid);
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
                out.push_back(key);
            }
        }
        return out;
    }

    // Key to player id. A player added by a test has to be entered here, or Told does not look at
    // it.
    std::map<std::string, uint64_t> Ids;
};

TEST_F(BoundedCells, ArrivalsTurnsAndDeparturesReachOnlyTheirCell) {
    EXPECT_EQ(CellOf("A"), 1u);
    EXPECT_EQ(CellOf("B"), 1u);
    EXPECT_EQ(CellOf("C"), 2u);
    EXPECT_EQ(CellOf("E"), 2u);
    EXPECT_EQ(Shown("B"), std::vector<uint64_t>{Entity[Ids["A"]]});
    EXPECT_EQ(Shown("E"), std::vector<uint64_t>{Entity[Ids["C"]]}) << "E is not shown the full cell";

    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["C"], ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq()));
    EXPECT_EQ(Told(ptm::Cmd_ThrowDiceResp), (std::vector<std::string>{"C", "E"}));

    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["A"], ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    // Only B is left to be told. C and E are in the other cell, and A gets no such message about
    // its own departure.
    EXPECT_EQ(Told(ptm::Cmd_EntityAOIS), std::vector<std::string>{"B"});

    // The room A left is taken by the next arrival, and only B sees it come.
    Sink.Frames.clear();
    Ids["F"] = Join("F", true);
    EXPECT_EQ(CellOf("F"), 1u);
    EXPECT_EQ(Shown("F"), std::vector<uint64_t>{Entity[Ids["B"]]});
    // F is in the list because what it is shown on entry has the same message id as the news B
    // gets of it.
    EXPECT_EQ(Told(ptm::Cmd_EntityAOIS), (std::vector<std::string>{"B", "F"}));
}

TEST_F(BoundedCells, APropertyChangeReachesItsCellAndOutsideACellOnlyThePlayer) {
    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["E"], ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    EXPECT_EQ(Told(ptm::Cmd_PropsSyncClient), (std::vector<std::string>{"C", "E"}));
    // Read at C, the receiver, so that an id taken from the receiver instead of from E would be
    // noticed.
    const auto sync = Sink.Last<ptm::PropsSyncClient>(Ids["C"], ptm::Cmd_PropsSyncClient);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->entityid(), Entity[Ids["E"]]) << "the change is E's pawn's";

    // Out of its cell a player still hears of its own money, and its old cell no longer does.
    ASSERT_TRUE(Game->Handle(Ids["E"], ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    // Cleared after the exit, so that only the second reward is counted.
    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["E"], ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    EXPECT_EQ(Told(ptm::Cmd_PropsSyncClient), std::vector<std::string>{"E"});
}

TEST_F(BoundedCells, AReconnectingPlayerSeesTheSamePawns) {
    // Cell 1 has room again, but C goes back to cell 2, where E still is.
    ASSERT_TRUE(Game->Handle(Ids["B"], ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    // Cell 1 now holds one pawn of two and comes first, so C's return to cell 2 cannot come from a
    // plain search for the first cell with room.
    Game->Disconnect(Ids["C"]);
    // The new connection's entity id replaces the old one, because the last check compares it with
    // what E is told.
    Entity[Ids["C"]] = Game->Connect(Ids["C"], 1);
    ASSERT_TRUE(Game->Handle(Ids["C"], ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
    EXPECT_EQ(CellOf("C"), 2u);
    EXPECT_EQ(Shown("C"), std::vector<uint64_t>{Entity[Ids["E"]]});
    const auto told = Sink.Last<ptm::wire::EntityAOISInOrder>(Ids["E"], ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(told);
    EXPECT_TRUE(AoiEntries(*told)[0].Enter);
    EXPECT_EQ(AoiEntries(*told)[0].EntityId, Entity[Ids["C"]]);
}

// The board is kept in order as prices move rather than sorted per request; checked against a sort of the
// prices the market answers, after each trade, with a player named late and one never named.
TEST_F(GameStateTest, TheRankBoardFollowsEveryPriceMoveAndNamedPlayersOnly) {
    // With three to a page, five named players fill pages of 3 and 2, and six fill 3 and 3, so the
    // board has two pages throughout.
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
    // Prices are negated so that an ascending sort puts the highest first, with equal prices in
    // order of player id. Prices 12, 10 and 12 for ids 1, 2 and 3 sort as -12/1, -12/3, -10/2 and
    // give 1, 3, 2.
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
                // The index runs on across the pages: the first item of page 2 has index 4, not 1.
                EXPECT_EQ(item.index(), order.size() + 1);
                order.push_back(item.dbid());
            }
        }
        return order;
    };
    // 99 marks a missing response, since 0 is a real answer: it means that the player is not on
    // the board.
    auto mine = [&](uint64_t pid) {
        EXPECT_TRUE(Game->Handle(pid, ptm::Cmd_MineRankReq, ptm::MineRankReq()));
        const auto resp = Sink.Last<ptm::MineRankResp>(pid, ptm::Cmd_MineRankResp);
        return resp ? resp->data().index() : 99u;
    };
    // Trader and Stock are positions in ids, not player ids. Purchases and sales are mixed so that
    // prices can move both ways; player 0, for one, sells the five shares of stock 3 it bought
    // earlier.
    const struct {
        size_t Trader, Stock;
        int32_t Count;
        bool Sell;
    } trades[] = {{0, 3, 5, false}, {1, 4, 9, false}, {2, 3, 2, false}, {0, 3, 5, true},
                  {3, 0, 1, false}, {4, 4, 9, true},  {0, 5, 7, false}, {2, 1, 4, false}};
    for (const auto& t : trades) {
        // The seventh trade is the only one in this stock. The player is named just before it, and
        // named goes to 6 so that expected counts it from then on.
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
        // Each player's own rank request must agree with its place on the pages: want[0] is told
        // 1, want[1] is told 2.
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(mine(want[i]), i + 1);
        }
    }
    EXPECT_EQ(mine(ids[6]), 0u) << "a player without a name is not on the board";

    ptm::SearchReq search;
    // Five names contain this key and the late one does not, so there are more matches than the
    // page of three can hold.
    search.set_key("玩家");
    ASSERT_TRUE(Game->Handle(ids[0], ptm::Cmd_SearchReq, search));
    const auto found = Sink.Last<ptm::SearchResp>(ids[0], ptm::Cmd_SearchResp);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->items_size(), 3) << "a page of matches";
    const auto order = board();
    // No trade lies between the search and this reading of the board, so the ranks can be
    // compared; position 0 is rank 1.
    for (const auto& item : found->items()) {
        const auto at = std::find(order.begin(), order.end(), item.dbid());
        ASSERT_NE(at, order.end());
        EXPECT_EQ(item.index(), static_cast<uint32_t>(at - order.begin() + 1)) << "its rank on the board";
    }
}

TEST_F(GameStateTest, RequestsTheServerDoesNotTakeOrFromUnknownPlayersAreNotHandled) {
    const uint64_t a = Join("A", true);
    // EnterCellOk is an answer the server sends, so it is not taken as a request even from a
    // player in a cell.
    EXPECT_FALSE(Game->Handle(a, ptm::Cmd_EnterCellOk, ptm::EnterCellOk()));
    // No player has this id, as A is the only one registered. The next line sends the same message
    // from A and is taken, so the sender alone makes the difference.
    EXPECT_FALSE(Game->Handle(a + 100, ptm::Cmd_HeartBeat, ptm::HeartBeat()));
    EXPECT_TRUE(Game->Handle(a, ptm::Cmd_HeartBeat, ptm::HeartBeat()));
}

} // namespace

} // namespace rb::server::test
