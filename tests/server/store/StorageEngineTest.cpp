// The storage cases every engine must pass; the server's tests run them on SQLite, the cluster's on PostgreSQL.
#include "RecordingSink.h"
#include "store/TestDatabase.h"

#include "server/store/Storage.h"
#include "server/store/StorageGroup.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace rb::server::test {
namespace {

class StorageEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Address = FreshDatabase(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Db = Open();
        ASSERT_TRUE(Db);
    }
    void TearDown() override {
        Db.reset();
        DropDatabase(Address);
    }

    std::unique_ptr<Storage> Open() {
        auto s = std::make_unique<Storage>();
        std::string error;
        if (!s->Open(Address, error, 200)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return s;
    }

    // A stored player named `name` (none when empty).
    PlayerRecord AddPlayer(const std::string& key, const std::string& name) {
        PlayerRecord p;
        p.Id = Db->InsertPlayer(key);
        EXPECT_NE(p.Id, 0u);
        p.UserKey = key;
        p.Name = name;
        Db->SaveName(p);
        return p;
    }

    std::string Address;
    std::unique_ptr<Storage> Db;
};

TEST_F(StorageEngineTest, EveryTableReadsBackAsWrittenAfterReopening) {
    PlayerRecord a = AddPlayer("user-a", "甲乙");
    PlayerRecord b = AddPlayer("user-b", ""); // no name: NULL, and a second nameless player must fit too
    PlayerRecord c = AddPlayer("user-c", "");
    {
        Storage::Transaction tx(*Db);
        a.IsAi = true;
        a.Money = 1234.5678901234;
        a.GridNode = 17;
        a.IsIntoNode = false;
        a.AdRewardTimes = 3;
        a.LastAdRewardTime = 1'700'000'000;
        a.RoleId = 2;
        a.Score = 9;
        a.State = 2;
        a.StopUntilMs = 1'700'000'000'123;
        Db->SavePlayer(a);
        Db->AddPendingRent(a.Id, 0.5);
        Db->AddPendingRent(a.Id, -0.25);
        StockRecord s{a.Id, 10, 12.5, true, {}, {}};
        Db->SaveStock(s);
        Db->SaveHourPrice(a.Id, 5, 11.5f);
        Db->SaveHourPrice(a.Id, 5, 12.5f); // the same hour again: replaced
        Db->SaveDayPrice(a.Id, 20000, 9.5f);
        Db->SaveDayPrice(a.Id, 20001, 10.5f);
        Db->SaveHouse({3, a.Id, 99});
        Db->SaveHouse({4, b.Id, 100});
        Db->SaveHouse({4, 0, 0}); // given up: gone
        Db->SaveHolding({a.Id, b.Id, 7, 10.75});
        Db->SaveHolding({a.Id, c.Id, 2, 1});
        Db->SaveHolding({a.Id, c.Id, 0, 1}); // sold out: gone
        Db->SaveMeta("last_hour", 42);
        Db->SaveMeta("last_hour", 43);
        ASSERT_TRUE(tx.Ok());
    }
    ASSERT_TRUE(Db->Ok());
    Db = Open();

    const auto players = Db->LoadPlayers();
    ASSERT_EQ(players.size(), 3u);
    const PlayerRecord& r = players[0];
    EXPECT_EQ(r.Id, a.Id);
    EXPECT_EQ(r.UserKey, "user-a");
    EXPECT_EQ(r.Name, "甲乙");
    EXPECT_TRUE(r.IsAi);
    EXPECT_EQ(r.Money, a.Money);
    EXPECT_EQ(r.GridNode, 17u);
    EXPECT_FALSE(r.IsIntoNode);
    EXPECT_EQ(r.AdRewardTimes, 3u);
    EXPECT_EQ(r.LastAdRewardTime, a.LastAdRewardTime);
    EXPECT_EQ(r.RoleId, 2u);
    EXPECT_EQ(r.Score, 9u);
    EXPECT_EQ(r.State, 2u);
    EXPECT_EQ(r.PendingRent, 0.25);
    EXPECT_EQ(r.StopUntilMs, a.StopUntilMs);
    EXPECT_EQ(players[1].Name, "");
    EXPECT_EQ(players[1].Id, b.Id);

    const auto stocks = Db->LoadStocks();
    ASSERT_EQ(stocks.size(), 1u);
    EXPECT_EQ(stocks[0].Price, 12.5);
    EXPECT_TRUE(stocks[0].Broken);
    EXPECT_EQ(stocks[0].Hours[5], 12.5f);
    EXPECT_EQ(stocks[0].Hours[6], 10.0f); // an hour never written is the base price
    EXPECT_EQ(stocks[0].Days, (std::vector<float>{9.5f, 10.5f}));

    const auto houses = Db->LoadHouses();
    ASSERT_EQ(houses.size(), 1u);
    EXPECT_EQ(houses[0].Node, 3);
    EXPECT_EQ(houses[0].Owner, a.Id);
    EXPECT_EQ(houses[0].ExpiryMs, 99);

    const auto holdings = Db->LoadHoldings();
    ASSERT_EQ(holdings.size(), 1u);
    EXPECT_EQ(holdings[0].Stock, b.Id);
    EXPECT_EQ(holdings[0].Count, 7);
    EXPECT_EQ(holdings[0].BuyPrice, 10.75);

    EXPECT_EQ(Db->LoadMeta("last_hour", -1), 43);
    EXPECT_EQ(Db->LoadMeta("nothing", -1), -1);
}

// Two processes on one database: each its own connection. What they both write is decided by the database,
// so that neither's change is lost and nothing happens twice.
TEST_F(StorageEngineTest, TwoWritersShareHousesRentAndPricesWithoutLosingEitherOnesChange) {
    PlayerRecord a = AddPlayer("user-a", "");
    PlayerRecord b = AddPlayer("user-b", "");
    Db->SaveStock({a.Id, 10, 10, false, {}, {}});
    auto other = Open();

    // A house goes to the first claim; the second finds it held until it expires.
    EXPECT_TRUE(Db->ClaimHouse({5, a.Id, 1000}, 0));
    EXPECT_FALSE(other->ClaimHouse({5, b.Id, 2000}, 999));
    EXPECT_TRUE(other->Ok()); // held is an answer, not a failure
    EXPECT_TRUE(other->ClaimHouse({5, b.Id, 2000}, 1000));
    // A release by the old owner's process, which has not learnt of the new claim, leaves it standing.
    Db->ReleaseHouse(5, a.Id, 1000);
    other->ReleaseHouse(5, b.Id, 1999); // not expired by then: stays too
    ASSERT_EQ(Db->LoadHouses().size(), 1u);
    EXPECT_EQ(Db->LoadHouses()[0].Owner, b.Id);
    other->ReleaseHouse(5, b.Id, 2000);
    EXPECT_TRUE(Db->LoadHouses().empty());

    // Rent paid by two processes adds up; taking an amount moves it once, whoever asks first.
    Db->AddPendingRent(b.Id, 30);
    other->AddPendingRent(b.Id, 12.5);
    EXPECT_TRUE(Db->TakePendingRent(b.Id, 12.5));
    EXPECT_FALSE(other->TakePendingRent(b.Id, 40));
    EXPECT_TRUE(other->TakePendingRent(b.Id, 30));
    EXPECT_FALSE(Db->TakePendingRent(b.Id, 30));
    EXPECT_DOUBLE_EQ(Db->LoadPlayer(b.Id)->PendingRent, 0);

    // Each process moves the price from what it last saw: the stored price takes both moves.
    Db->MoveStockPrice(a.Id, 10, 12, 0.1, 10000, 3);    // 10 -> 12
    other->MoveStockPrice(a.Id, 10, 15, 0.1, 10000, 3); // also from 10: x1.5 of the stored 12
    EXPECT_DOUBLE_EQ(Db->LoadStocks()[0].Price, 18);
    other->MoveStockPrice(a.Id, 17, 1e9, 0.1, 100, 3); // from elsewhere again: the ratio, held at the cap
    const auto stocks = Db->LoadStocks();
    ASSERT_EQ(stocks.size(), 1u);
    EXPECT_DOUBLE_EQ(stocks[0].Price, 100);
    EXPECT_EQ(stocks[0].Hours[3], 100.0f);
    other->MarkStockBroken(a.Id);
    EXPECT_TRUE(Db->LoadStocks()[0].Broken);
    EXPECT_EQ(Db->LoadStocks()[0].Price, 100); // marking leaves the price
}

// A write that fails (a name another player holds) takes the whole transaction with it, whenever the engine
// learns of it; the next transaction starts clean.
TEST_F(StorageEngineTest, AFailedWriteRollsBackItsWholeTransaction) {
    PlayerRecord a = AddPlayer("user-a", "taken");
    PlayerRecord b = AddPlayer("user-b", "");
    {
        Storage::Transaction tx(*Db);
        b.Money = 777;
        Db->SavePlayer(b);
        b.Name = "taken";
        Db->SaveName(b);
        Db->SaveMeta("m", 1);
    }
    EXPECT_FALSE(Db->Ok());
    {
        Storage::Transaction tx(*Db);
        EXPECT_EQ(Db->InsertPlayer("user-a"), 0u); // a user key is unique too
    }
    EXPECT_FALSE(Db->Ok());
    {
        Storage::Transaction tx(*Db);
        Db->SaveMeta("m", 2);
    }
    EXPECT_TRUE(Db->Ok());

    Db = Open();
    const auto players = Db->LoadPlayers();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].Money, 0);
    EXPECT_EQ(players[1].Name, "");
    EXPECT_EQ(Db->LoadMeta("m", -1), 2);
}

// Only the outermost transaction commits: another connection sees nothing of an inner one before it.
TEST_F(StorageEngineTest, NestedTransactionsCommitOnceAtTheOutermost) {
    auto other = Open();
    Db->Begin();
    {
        Storage::Transaction inner(*Db);
        Db->SaveMeta("nested", 1);
    }
    EXPECT_EQ(other->LoadMeta("nested", -1), -1);
    EXPECT_TRUE(Db->Commit());
    EXPECT_EQ(other->LoadMeta("nested", -1), 1);
}

// A group whose commit fails has told nobody anything: its held frames are dropped, and each requester in
// it is told its request failed. The failure here is one an engine may learn only at the commit.
TEST_F(StorageEngineTest, AGroupThatIsNotStoredRefusesItsRequestsAndSendsNothing) {
    PlayerRecord a = AddPlayer("user-a", "taken");
    PlayerRecord b = AddPlayer("user-b", "");
    Recorder sink;
    StorageGroup group(*Db, sink);
    const auto frame = Frame::Encode(ptm::Cmd_HeartBeat, ptm::HeartBeat());
    group.Hold();
    ASSERT_TRUE(group.Join(a.Id));
    a.Money = 5;
    Db->SavePlayer(a);
    group.Deliver(a.Id, frame);
    group.Leave();
    group.Join(b.Id);
    b.Name = "taken";
    Db->SaveName(b);
    group.Deliver(b.Id, frame);
    group.Leave();
    EXPECT_FALSE(group.Commit());
    for (uint64_t pid : {a.Id, b.Id}) {
        EXPECT_EQ(FrameIds(sink, pid), std::vector<uint16_t>{ptm::Cmd_ServerError}) << pid;
    }
    EXPECT_EQ(Open()->LoadPlayers()[0].Money, 0);
}

} // namespace
} // namespace rb::server::test
