// The board's rules through the gateway: dice, node events, houses, the casino, rewards, bankruptcy, names and
// debug commands.
#include "ServerFixture.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <cmath>

namespace rb::server::test {
namespace {

using Rules = ServerFixture;

TEST_F(Rules, DiceWalksTheRingAndEveryoneInTheCellSeesIt) {
    TestPlayer a = Join("A1", "甲方");
    TestPlayer b = Join("B2", "乙方");
    const int32_t last = BoardData->Size() - 1;
    Place(a, last);
    Into(a, last);
    const auto mine = Throw(a);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->start(), last);
    EXPECT_GE(mine->steps(), 1);
    EXPECT_LE(mine->steps(), 6);
    const auto seen = Throw(b).has_value(); // b throws too; a's result reached b first
    EXPECT_TRUE(seen);
    EXPECT_TRUE(b.Net->Await<ptm::ThrowDiceResp>(ptm::Cmd_ThrowDiceResp, [&](const ptm::ThrowDiceResp& r) {
        return r.entityid() == a.EntityId && r.steps() == mine->steps();
    }));
    // The ring wraps: the pawn stands past node 0.
    const auto sync = a.Net->Await<ptm::PropsSyncClient>(ptm::Cmd_PropsSyncClient, [&](const ptm::PropsSyncClient& s) {
        return s.entityid() == a.EntityId && ReadBlob(s.num(), s.data()).count("GridNode");
    });
    ASSERT_TRUE(sync);
    EXPECT_EQ(std::get<uint32_t>(ReadBlob(sync->num(), sync->data()).at("GridNode")),
              static_cast<uint32_t>(mine->steps() - 1));

    // No second throw before the node's event has run.
    Drain(a);
    a.Net->Send(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
    const auto refused = AwaitError(a);
    EXPECT_TRUE(refused && refused->errcode() == ptm::RoleStatusInValid);
    EXPECT_FALSE(a.Net->Has(ptm::Cmd_ThrowDiceResp));
}

TEST_F(Rules, NodeEventsByKind) {
    TestPlayer p = Join("A1", "甲方");
    const auto& fine = BoardData->Node(NodeOf(ptm::Trap, ptm::Fine));
    const auto& reward = BoardData->Node(NodeOf(ptm::Opportunity, ptm::Reward));
    const int32_t casino = NodeOf(ptm::Casino);

    float money = Money(p);
    Place(p, fine.Id);
    auto r = Into(p, fine.Id);
    EXPECT_EQ(r.event(), ptm::Fine);
    EXPECT_FLOAT_EQ(r.paymoney(), fine.Money1);
    EXPECT_NE(r.content().find("{0}"), std::string::npos);
    EXPECT_FLOAT_EQ(Money(p), money - fine.Money1);

    money = Money(p);
    Place(p, reward.Id);
    r = Into(p, reward.Id);
    EXPECT_EQ(r.event(), ptm::Reward);
    EXPECT_GE(r.reward(), std::min(reward.Money1, reward.Money2));
    EXPECT_LE(r.reward(), std::max(reward.Money1, reward.Money2));
    EXPECT_NE(r.content().find("{0}"), std::string::npos);
    EXPECT_FLOAT_EQ(Money(p), money + r.reward());

    Place(p, casino);
    r = Into(p, casino);
    EXPECT_EQ(r.event(), ptm::ShowBtn);
    EXPECT_EQ(r.nodetype(), ptm::Casino);

    // A node once entered gives nothing more, and only the node one stands on can be entered.
    ptm::IntoNodeReq again;
    again.set_nodeid(casino);
    p.Net->Send(ptm::Cmd_IntoNodeReq, again);
    auto err = AwaitError(p);
    EXPECT_TRUE(err && err->errcode() == ptm::InValidRequest);
    for (int32_t bad : {fine.Id, -1, BoardData->Size(), 1 << 30}) {
        Place(p, casino);
        ptm::IntoNodeReq req;
        req.set_nodeid(bad);
        p.Net->Send(ptm::Cmd_IntoNodeReq, req);
        err = AwaitError(p);
        EXPECT_TRUE(err && err->errcode() == ptm::RequestParamError) << bad;
    }
}

TEST_F(Rules, ForcedStopHoldsThePawnUntilReleased) {
    TestPlayer p = Join("A1", "甲方");
    const auto& jail = BoardData->Node(NodeOf(ptm::Trap, ptm::ForceStop));
    Place(p, jail.Id);
    const auto r = Into(p, jail.Id);
    EXPECT_EQ(r.event(), ptm::ForceStop);
    EXPECT_EQ(r.time(), jail.Time1);
    p.Net->Send(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
    const auto err = AwaitError(p);
    EXPECT_TRUE(err && err->errcode() == ptm::RoleStatusInValid);

    Clock->Advance(static_cast<int64_t>(jail.Time1) * 1000 + 1);
    const auto done = p.Net->Await<ptm::EventDoneNotify>(ptm::Cmd_EventDoneNotify);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->event(), ptm::ForceStop);
    EXPECT_TRUE(Throw(p));
}

TEST_F(Rules, HousePurchaseRentAndExpiry) {
    TestPlayer owner = Join("A1", "房东");
    TestPlayer guest = Join("B2", "房客");
    const auto& house = BoardData->Node(NodeOf(ptm::Build));

    Place(owner, house.Id);
    const auto sale = Into(owner, house.Id);
    EXPECT_EQ(sale.event(), ptm::ForSaleBuild);
    EXPECT_FLOAT_EQ(sale.buyprice(), house.Price);
    float ownerMoney = Money(owner);
    const auto bought = BuyHouse(owner, house.Id);
    EXPECT_EQ(bought.err(), ptm::NoneError);
    EXPECT_EQ(bought.ownername(), "房东");
    EXPECT_FLOAT_EQ(bought.rent(), house.Rent);
    EXPECT_FLOAT_EQ(Money(owner), ownerMoney - house.Price);
    EXPECT_EQ(BuyHouse(owner, house.Id).err(), ptm::InValidRequest); // already owned

    // The guest pays; the online owner is told and paid at once.
    ownerMoney = Money(owner);
    float guestMoney = Money(guest);
    Place(guest, house.Id);
    auto rent = Into(guest, house.Id);
    EXPECT_EQ(rent.event(), ptm::PayRent);
    EXPECT_EQ(rent.owner(), owner.Uid);
    EXPECT_EQ(rent.ownername(), "房东");
    EXPECT_FLOAT_EQ(rent.paymoney(), house.Rent);
    EXPECT_EQ(BuyHouse(guest, house.Id).err(), ptm::InValidRequest);
    const auto note = owner.Net->Await<ptm::MoneyFromOtherNotify>(ptm::Cmd_MoneyFromOtherNotify);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->othername(), "房客");
    EXPECT_FLOAT_EQ(note->money(), house.Rent);
    EXPECT_FLOAT_EQ(Money(owner), ownerMoney + house.Rent);
    EXPECT_FLOAT_EQ(Money(guest), guestMoney - house.Rent);

    // One's own house costs nothing.
    ownerMoney = Money(owner);
    Place(owner, house.Id);
    rent = Into(owner, house.Id);
    EXPECT_EQ(rent.event(), ptm::PayRent);
    EXPECT_EQ(rent.owner(), owner.Uid);
    EXPECT_FLOAT_EQ(Money(owner), ownerMoney);

    // An away owner collects later, once. Away once the server has seen the connection go, which the guest
    // of the same cell is told of; the close is handled on another thread than the guest's requests.
    owner.Net.reset();
    ASSERT_TRUE(guest.Net->Await(ptm::Cmd_EntityAOIS));
    Place(guest, house.Id);
    EXPECT_EQ(Into(guest, house.Id).event(), ptm::PayRent);
    TestPlayer back = Connect("A1");
    ownerMoney = MoneyOf(back.Props);
    back.Net->Send(ptm::Cmd_PlayerRentReq, ptm::PlayerRentReq());
    auto collected = back.Net->Await<ptm::PlayerRentResp>(ptm::Cmd_PlayerRentResp);
    ASSERT_TRUE(collected);
    EXPECT_FLOAT_EQ(collected->money(), house.Rent);
    EXPECT_FLOAT_EQ(Money(back), ownerMoney + house.Rent);
    back.Net->Send(ptm::Cmd_PlayerRentReq, ptm::PlayerRentReq());
    collected = back.Net->Await<ptm::PlayerRentResp>(ptm::Cmd_PlayerRentResp);
    ASSERT_TRUE(collected);
    EXPECT_FLOAT_EQ(collected->money(), 0);

    // Ownership lasts ten minutes.
    Clock->Advance(Settings.HouseOwnershipMs + 1);
    Place(guest, house.Id);
    EXPECT_EQ(Into(guest, house.Id).event(), ptm::ForSaleBuild);
    EXPECT_EQ(BuyHouse(guest, house.Id).err(), ptm::NoneError);

    // Requests for other nodes are refused.
    const int32_t fine = NodeOf(ptm::Trap, ptm::Fine);
    Place(guest, fine);
    Into(guest, fine);
    EXPECT_EQ(BuyHouse(guest, fine).err(), ptm::InValidRequest);
    EXPECT_EQ(BuyHouse(guest, house.Id + 1).err(), ptm::InValidRequest);
    EXPECT_EQ(BuyHouse(guest, -1).err(), ptm::RequestParamError);
    EXPECT_EQ(BuyHouse(guest, BoardData->Size()).err(), ptm::RequestParamError);
}

// One bet per arrival: the panel sends one, and a player who could send more would play the casino until it paid.
TEST_F(Rules, TheCasinoTakesOneBetPerArrivalAndPaysBothWays) {
    TestPlayer p = Join("A1", "赌徒");
    const int32_t casino = NodeOf(ptm::Casino);
    auto again = [&](float stake) {
        ptm::BetReq req;
        req.set_isbignum(true);
        req.set_money(stake);
        p.Net->Send(ptm::Cmd_BetReq, req);
        return AwaitError(p);
    };
    bool won = false, lost = false;
    for (int i = 0; i < 40 && !(won && lost); ++i) {
        Place(p, casino);
        Into(p, casino);
        const bool big = i % 2 == 0;
        const float before = Money(p);
        const auto r = Bet(p, big, 100);
        EXPECT_GE(r.dicenum(), 1);
        EXPECT_LE(r.dicenum(), 6);
        EXPECT_EQ(r.iswin(), big ? r.dicenum() >= 4 : r.dicenum() <= 3);
        const auto refused = again(100);
        EXPECT_TRUE(refused && refused->errcode() == ptm::InValidRequest);
        EXPECT_FALSE(p.Net->Has(ptm::Cmd_BetResp));
        EXPECT_FLOAT_EQ(Money(p), before + (r.iswin() ? 100 : -100));
        (r.iswin() ? won : lost) = true;
    }
    EXPECT_TRUE(won && lost);

    // Stakes that are not money the player has are refused, change nothing and leave the arrival its bet.
    Place(p, casino);
    Into(p, casino);
    const float money = Money(p);
    for (float stake : {0.0f, -100.0f, std::nanf(""), INFINITY, money + 1}) {
        EXPECT_TRUE(again(stake)) << stake;
        EXPECT_FALSE(p.Net->Has(ptm::Cmd_BetResp)) << stake;
    }
    EXPECT_FLOAT_EQ(Money(p), money);
    Bet(p, true, 100);
    const int32_t away = NodeOf(ptm::Build);
    Place(p, away);
    Into(p, away);
    const auto err = again(100);
    EXPECT_TRUE(err && err->errcode() == ptm::InValidRequest);
}

TEST_F(Rules, AdRewardsWithinTheDailyLimit) {
    TestPlayer p = Join("A1", "看广告");
    const float money = Money(p);
    for (uint32_t i = 0; i < Settings.AdRewardLimit; ++i) {
        p.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
        const auto r = p.Net->Await<ptm::AdRewardResp>(ptm::Cmd_AdRewardResp);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->err(), ptm::NoneError);
        EXPECT_FLOAT_EQ(r->money(), Settings.AdRewardMoney);
    }
    p.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
    auto r = p.Net->Await<ptm::AdRewardResp>(ptm::Cmd_AdRewardResp);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->err(), ptm::AdRewardLimit);
    EXPECT_FLOAT_EQ(Money(p), money + Settings.AdRewardLimit * Settings.AdRewardMoney);

    Clock->Advance(24LL * 3600 * 1000);
    p.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
    r = p.Net->Await<ptm::AdRewardResp>(ptm::Cmd_AdRewardResp);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->err(), ptm::NoneError);
}

TEST_F(Rules, BankruptcyOnlyWhenBrokeAndStartsAgain) {
    TestPlayer p = Join("A1", "破产者");
    TestPlayer holder = Join("B2", "股东");
    p.Net->Send(ptm::Cmd_BrokenReq, ptm::BrokenReq());
    auto err = AwaitError(p);
    EXPECT_TRUE(err && err->errcode() == ptm::InValidRequest);

    const int32_t house = NodeOf(ptm::Build);
    Place(p, house);
    Into(p, house);
    ASSERT_EQ(BuyHouse(p, house).err(), ptm::NoneError);
    const int32_t casino = NodeOf(ptm::Casino);
    for (int i = 0; i < 30 && Money(p) > 0; ++i) {
        Place(p, casino);
        Into(p, casino);
        Bet(p, true, Money(p));
    }
    ASSERT_FLOAT_EQ(Money(p), 0);
    // With no money there is no way to throw, only to give up.
    p.Net->Send(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
    err = AwaitError(p);
    EXPECT_TRUE(err && err->errcode() == ptm::MoneyNotEnough);
    p.Net->Send(ptm::Cmd_BrokenReq, ptm::BrokenReq());
    ASSERT_TRUE(p.Net->Await(ptm::Cmd_BrokenNotify));
    EXPECT_FLOAT_EQ(Money(p), Settings.StartMoney);
    Place(holder, house);
    EXPECT_EQ(Into(holder, house).event(), ptm::ForSaleBuild);   // the house went back to the bank
    EXPECT_EQ(Deal(holder, true, p.Uid, 1).err(), ptm::NoStock); // a broken stock cannot be bought
}

TEST_F(Rules, NamesAreTwoToSixCharactersAndUnique) {
    TestPlayer a = Join("A1", "先来");
    TestPlayer b = Connect("B2");
    struct Case {
        std::string Name;
        ptm::ESrvErrCode Err;
    };
    const Case cases[] = {
        {"a", ptm::ErrorNameLen},
        {"abcdefg", ptm::ErrorNameLen},
        {"七个字的名字啊", ptm::ErrorNameLen},
        {"", ptm::ErrorNameLen},
        {"a\tb", ptm::ErrorNameLen}, // control characters are not names
        // Nor C1 or bidirectional controls, which would act on the text around the name wherever it is shown.
        {"a\u0085b", ptm::ErrorNameLen},
        {"ab\u202Ecd", ptm::ErrorNameLen},
        {"a\u2066b", ptm::ErrorNameLen},
        {"a\u200Fb", ptm::ErrorNameLen},
        {"先来", ptm::NameAlreadyExist},
        {"ab", ptm::NoneError},
        {"六个字的名字", ptm::NoneError},
    };
    for (const auto& c : cases) {
        ptm::SetNameReq req;
        req.set_playername(c.Name);
        b.Net->Send(ptm::Cmd_SetNameReq, req);
        const auto r = b.Net->Await<ptm::SetNameResp>(ptm::Cmd_SetNameResp);
        ASSERT_TRUE(r) << c.Name;
        EXPECT_EQ(r->err(), c.Err) << c.Name;
        if (c.Err == ptm::NoneError) {
            EXPECT_EQ(r->playername(), c.Name);
        }
    }
}

TEST_F(Rules, DebugCommandsNeedTheToken) {
    TestPlayer p = Join("A1", "调试");
    const float money = Money(p);
    ptm::DebugCmd cmd;
    cmd.set_cmd("Money");
    cmd.set_token("5731R^)%)!$wqzmcrt:kf");
    p.Net->Send(ptm::Cmd_DebugCmd, cmd);
    cmd.set_token("");
    p.Net->Send(ptm::Cmd_DebugCmd, cmd);
    EXPECT_FLOAT_EQ(Money(p), money);
    Debug(p, "Money");
    EXPECT_GT(Money(p), money);
}

TEST_F(Rules, TheDiceCommandSetsTheNextThrowOnly) {
    TestPlayer p = Join("A1", "骰子");
    int32_t at = 0;
    for (const auto& [asked, steps] : {std::pair<uint64_t, int>{4, 4}, {0, 1}, {9, 6}}) {
        Debug(p, "Dice", asked);
        const auto thrown = Throw(p);
        ASSERT_TRUE(thrown);
        EXPECT_EQ(thrown->start(), at);
        EXPECT_EQ(thrown->steps(), steps) << "asked " << asked;
        at = (at + steps) % BoardData->Size();
        Into(p, at);
        Drain(p);
    }
}

} // namespace
} // namespace rb::server::test
