#include "ServerFixture.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "wireOrder.pb.h"

namespace rb::server::test {
namespace {

using Gateway = ServerFixture;

struct AoiRecord {
    bool Enter = false;
    ptm::EnterAOI Body;
};

// The records of an EntityAOIS frame, in wire order.
std::vector<AoiRecord> Records(const TestClient::Received& frame) {
    ptm::wire::EntityAOISInOrder aois;
    EXPECT_TRUE(aois.ParseFromString(frame.Body));
    EXPECT_EQ(aois.num(), static_cast<uint32_t>(aois.data_size()));
    std::vector<AoiRecord> out;
    for (const auto& e : aois.data()) {
        AoiRecord r;
        EXPECT_FALSE(e.value().empty());
        r.Enter = !e.value().empty() && e.value()[0] != 0;
        EXPECT_TRUE(r.Body.ParseFromString(e.value().substr(1)));
        out.push_back(r);
    }
    return out;
}

std::optional<AoiRecord> AwaitRecord(TestPlayer& p, uint64_t entity, bool enter) {
    std::optional<AoiRecord> found;
    p.Net->Await(ptm::Cmd_EntityAOIS, [&](const TestClient::Received& f) {
        for (const auto& r : Records(f)) {
            if (r.Body.entityid() == entity && r.Enter == enter) {
                found = r;
                return true;
            }
        }
        return false;
    });
    return found;
}

TEST_F(Gateway, VerificationSendsThePlayersFullProperties) {
    TestPlayer p = Connect("A1");
    // Every field the client's pawn properties declare, with the declared types.
    EXPECT_EQ(std::get<std::string>(p.Props.at("Name")), "");
    EXPECT_EQ(std::get<uint32_t>(p.Props.at("State")), 1u);
    EXPECT_TRUE(std::holds_alternative<uint32_t>(p.Props.at("RoleID")));
    EXPECT_EQ(std::get<uint32_t>(p.Props.at("AdRewardTimes")), 0u);
    EXPECT_TRUE(std::holds_alternative<uint32_t>(p.Props.at("Score")));
    EXPECT_TRUE(std::holds_alternative<int64_t>(p.Props.at("LastAdRewardTime")));
    EXPECT_EQ(std::get<float>(p.Props.at("Money")), static_cast<float>(Settings.StartMoney));
    EXPECT_TRUE(std::holds_alternative<uint32_t>(p.Props.at("GridNode")));
    EXPECT_EQ(std::get<uint64_t>(p.Props.at("StockID")), p.Uid);
    EXPECT_TRUE(std::holds_alternative<bool>(p.Props.at("IsIntoNode")));
}

TEST_F(Gateway, WrongTokenIsRefusedAndTokensAreSingleUse) {
    int status = 0;
    const auto login = PostLogin("A1", Settings.LoginPassword, "1.0.0", status);
    const uint64_t uid = login.value("UID", uint64_t{0});
    const std::string token = login.value("Token", std::string());
    const auto other = PostLogin("B2", Settings.LoginPassword, "1.0.0", status);

    struct Case {
        const char* What;
        uint64_t Uid;
        std::string Token;
        bool Accepted;
    };
    const Case cases[] = {
        {"wrong token", uid, token.substr(1) + "0", false},
        {"empty token", uid, "", false},
        {"another player's token", uid, other.value("Token", std::string()), false},
        {"unknown player", 999999, token, false},
        {"right token", uid, token, true},
        {"the same token again", uid, token, false},
    };
    std::vector<std::unique_ptr<TestClient>> keep;
    for (const auto& c : cases) {
        auto net = std::make_unique<TestClient>(Server->GatewayPort());
        ptm::ClientVertifyReq req;
        req.set_uid(c.Uid);
        req.set_token(c.Token);
        net->Send(ptm::Cmd_ClientVertifyReq, req);
        if (c.Accepted) {
            EXPECT_TRUE(net->Await(ptm::Cmd_ClientVertifySucceedRet)) << c.What;
            EXPECT_TRUE(net->Await(ptm::Cmd_MRolePropsSyncClient)) << c.What;
            EXPECT_TRUE(net->Await(ptm::Cmd_SrvTimeRes)) << c.What;
        } else {
            const auto err = net->Await<ptm::ServerError>(ptm::Cmd_ServerError);
            EXPECT_TRUE(err && err->errcode() == ptm::InValidRequest) << c.What;
            EXPECT_TRUE(net->AwaitClosed()) << c.What;
            EXPECT_FALSE(net->Has(ptm::Cmd_ClientVertifySucceedRet)) << c.What;
        }
        keep.push_back(std::move(net));
    }
}

TEST_F(Gateway, RequestsBeforeVerificationAreIgnored) {
    int status = 0;
    const auto login = PostLogin("A1", Settings.LoginPassword, "1.0.0", status);
    TestClient net(Server->GatewayPort());
    net.Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    net.Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    net.Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
    ptm::ClientVertifyReq req;
    req.set_uid(login.value("UID", uint64_t{0}));
    req.set_token(login.value("Token", std::string()));
    net.Send(ptm::Cmd_ClientVertifyReq, req);
    ASSERT_TRUE(net.Await(ptm::Cmd_ClientVertifySucceedRet));
    const auto props = net.Await<ptm::MRolePropsSyncClient>(ptm::Cmd_MRolePropsSyncClient);
    ASSERT_TRUE(props);
    ASSERT_TRUE(net.Sync());
    EXPECT_FALSE(net.Has(ptm::Cmd_EnterCellOk));
    EXPECT_FALSE(net.Has(ptm::Cmd_RankBoardResp));
    EXPECT_FALSE(net.Has(ptm::Cmd_AdRewardResp));
    EXPECT_EQ(std::get<uint32_t>(ReadBlob(props->num(), props->data()).at("AdRewardTimes")), 0u);
}

TEST_F(Gateway, GarbageClosesOnlyThatPeer) {
    TestPlayer watcher = Join("W1", "观众");
    const std::string cases[] = {
        std::string("\x01\x00\x00\x00\x13", 5),                      // length without room for an id
        std::string("\xff\xff\xff\x00\x13\x27", 6),                  // longer than any request
        std::string("\x05\x00\x00\x00\x3b\x27\xff\xff\xff", 9),      // a body that is not the message
        std::string("\x02\x00\x00\x00\x0f\x27", 6),                  // an id the schema lacks
        std::string("\x06\x00\x00\x00\x56\x27\x0a\x02\xc0\x80", 10), // a name that is not UTF-8 (overlong NUL)
    };
    int n = 0;
    for (const auto& garbage : cases) {
        TestPlayer bad = Join("G" + std::to_string(n), "坏人" + std::to_string(n));
        ++n;
        ASSERT_TRUE(AwaitRecord(watcher, bad.EntityId, true)) << n;
        bad.Net->SendRaw(garbage);
        EXPECT_TRUE(bad.Net->AwaitClosed()) << n;
        // The others go on, and see the peer leave.
        EXPECT_TRUE(AwaitRecord(watcher, bad.EntityId, false)) << n;
        EXPECT_TRUE(watcher.Net->Sync()) << n;
    }
}

TEST_F(Gateway, EnterAndLeaveRecordsReachTheOthers) {
    TestPlayer a = Join("A1", "甲方");
    TestPlayer b = Connect("B2");
    ptm::SetNameReq name;
    name.set_playername("乙方");
    b.Net->Send(ptm::Cmd_SetNameReq, name);
    b.Net->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto ok = b.Net->Await<ptm::EnterCellOk>(ptm::Cmd_EnterCellOk);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->entityid(), b.EntityId);

    // The newcomer sees who is there, the others see the newcomer, each with type and properties.
    const auto seenByB = AwaitRecord(b, a.EntityId, true);
    ASSERT_TRUE(seenByB);
    EXPECT_EQ(seenByB->Body.entitytype(), "Player");
    EXPECT_EQ(std::get<std::string>(ReadBlob(seenByB->Body.propnum(), seenByB->Body.properties()).at("Name")), "甲方");
    const auto seenByA = AwaitRecord(a, b.EntityId, true);
    ASSERT_TRUE(seenByA);
    EXPECT_EQ(std::get<std::string>(ReadBlob(seenByA->Body.propnum(), seenByA->Body.properties()).at("Name")), "乙方");
    const auto& node = BoardData->Node(static_cast<int32_t>(std::get<uint32_t>(b.Props.at("GridNode"))));
    EXPECT_FLOAT_EQ(seenByA->Body.pos().x(), node.X);
    EXPECT_FLOAT_EQ(seenByA->Body.pos().z(), node.Y);

    b.Net.reset();
    EXPECT_TRUE(AwaitRecord(a, b.EntityId, false));
}

TEST_F(Gateway, ComputerPlayersShareTheCellAndTakeTurns) {
    Stop();
    Settings.AiPlayers = 2;
    Start();
    TestPlayer p = Connect("A1");
    p.Net->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto frame = p.Net->Await(ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(frame);
    const auto records = Records(*frame);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_TRUE(r.Enter);
        EXPECT_EQ(r.Body.entitytype(), "PlayerAI");
        EXPECT_FALSE(std::get<std::string>(ReadBlob(r.Body.propnum(), r.Body.properties()).at("Name")).empty());
    }
    Clock->Advance(Settings.AiTurnIntervalMs);
    const auto turn = p.Net->Await<ptm::ThrowDiceResp>(ptm::Cmd_ThrowDiceResp);
    ASSERT_TRUE(turn);
    EXPECT_TRUE(turn->entityid() == records[0].Body.entityid() || turn->entityid() == records[1].Body.entityid());

    // Nobody logs in as a computer player.
    int status = 0;
    const auto login = PostLogin("ai:1", Settings.LoginPassword, "1.0.0", status);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(login.value("Token", std::string("x")), "");
}

TEST_F(Gateway, SecondLoginClosesTheFirst) {
    TestPlayer first = Join("A1", "甲方");
    TestPlayer second = Connect("A1");
    EXPECT_EQ(first.Uid, second.Uid);
    EXPECT_TRUE(first.Net->Await(ptm::Cmd_UserDuplicateLoginNotify));
    EXPECT_TRUE(first.Net->AwaitClosed());
    EXPECT_TRUE(second.Net->Sync());
    // The first connection's pawn left its cell; what that told the first is not the second's.
    EXPECT_FALSE(second.Net->Has(ptm::Cmd_ExitCellResp));
}

TEST_F(Gateway, SilentConnectionsCloseAndHeartbeatsKeepOthers) {
    TestPlayer silent = Connect("A1");
    TestPlayer beating = Connect("B2");
    Clock->Advance(Settings.HeartbeatTimeoutMs * 2 / 3);
    beating.Net->Send(ptm::Cmd_HeartBeat, ptm::HeartBeat());
    ASSERT_TRUE(beating.Net->Sync());
    Clock->Advance(Settings.HeartbeatTimeoutMs * 2 / 3);
    EXPECT_TRUE(silent.Net->AwaitClosed());
    EXPECT_TRUE(beating.Net->Sync());
}

} // namespace
} // namespace rb::server::test
