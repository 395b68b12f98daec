// The gateway on several io threads: what each player is sent, and in how many writes. Run under the tsan
// preset these are also the test of the ownership rule stated in Gateway.h.
#include "ServerFixture.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <thread>

namespace rb::server::test {
namespace {

class GatewayThreads : public ServerFixture {
protected:
    // A logged-in user's connection with its verification sent and nothing read yet.
    std::unique_ptr<TestClient> SendVerification(const std::string& user) {
        int status = 0;
        const auto reply = PostLogin(user, Settings.LoginPassword, "1.0.0", status);
        EXPECT_EQ(status, 200);
        auto net = std::make_unique<TestClient>(GatewayPort);
        ptm::ClientVertifyReq req;
        req.set_uid(reply.value("UID", uint64_t{0}));
        req.set_token(reply.value("Token", std::string()));
        net->Send(ptm::Cmd_ClientVertifyReq, req);
        return net;
    }
};

TEST_F(GatewayThreads, ConcurrentRenamesReachExactlyTheirCellmatesInOrder) {
    constexpr int kPlayers = 9;
    constexpr int kCapacity = 3;
    constexpr int kRenames = 6;
    // Each flush mode: frames gathered for a tick, and written at once.
    for (const int64_t flushMs : {int64_t{2}, int64_t{0}}) {
        SCOPED_TRACE("flush interval " + std::to_string(flushMs));
        Stop();
        Settings.GatewayIoThreads = 4;
        Settings.CellCapacity = kCapacity;
        Settings.FlushIntervalMs = flushMs;
        Settings.DatabasePath = ":memory:";
        Start();
        ASSERT_EQ(Server->Settings().GatewayIoThreads, 4u);
        std::vector<TestPlayer> players;
        for (int i = 0; i < kPlayers; ++i) {
            // Cells fill in order of arrival, so player i is in cell i / kCapacity.
            players.push_back(Join("T" + std::to_string(i), "起" + std::to_string(i)));
        }
        auto nameOf = [](int player, int round) { return "p" + std::to_string(player) + "r" + std::to_string(round); };

        std::vector<std::thread> threads;
        std::vector<int> answered(kPlayers, 0);
        for (int i = 0; i < kPlayers; ++i) {
            threads.emplace_back([&, i] {
                for (int r = 0; r < kRenames; ++r) {
                    ptm::SetNameReq req;
                    req.set_playername(nameOf(i, r));
                    players[i].Net->Send(ptm::Cmd_SetNameReq, req);
                    const auto resp = players[i].Net->Await<ptm::SetNameResp>(ptm::Cmd_SetNameResp);
                    answered[i] += resp && resp->err() == ptm::NoneError && resp->playername() == nameOf(i, r);
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        for (int i = 0; i < kPlayers; ++i) {
            EXPECT_EQ(answered[i], kRenames) << "player " << i;
        }

        for (int i = 0; i < kPlayers; ++i) {
            TestPlayer& me = players[i];
            ASSERT_TRUE(me.Net->Sync());
            // Everything sent to me before the sync's answer is in the backlog now; take the name syncs.
            std::map<uint64_t, std::vector<std::string>> seen;
            while (auto frame = me.Net->Await(ptm::Cmd_PropsSyncClient, nullptr, std::chrono::milliseconds(0))) {
                ptm::PropsSyncClient sync;
                ASSERT_TRUE(sync.ParseFromString(frame->Body));
                const auto props = ReadBlob(sync.num(), sync.data());
                if (auto name = props.find("Name"); name != props.end()) {
                    seen[sync.entityid()].push_back(std::get<std::string>(name->second));
                }
            }
            for (int j = 0; j < kPlayers; ++j) {
                std::vector<std::string> expected;
                if (j / kCapacity == i / kCapacity) {
                    for (int r = 0; r < kRenames; ++r) {
                        expected.push_back(nameOf(j, r));
                    }
                }
                EXPECT_EQ(seen[players[j].EntityId], expected) << "player " << i << " about player " << j;
            }
        }
    }
}

TEST_F(GatewayThreads, WhatOneTickGathersForAPlayerGoesOutInOneWrite) {
    Stop();
    // A long tick, so that two requests sent together are surely answered within one.
    Settings.FlushIntervalMs = 300;
    Start();
    auto verifying = SendVerification("W1");
    TestClient& net = *verifying;
    // The three frames of the verification answer.
    EXPECT_EQ(net.ReadOnce(), (std::vector<uint16_t>{ptm::Cmd_ClientVertifySucceedRet, ptm::Cmd_MRolePropsSyncClient,
                                                     ptm::Cmd_SrvTimeRes}));
    // Two requests, two answers, one write.
    ptm::RankBoardReq rank;
    rank.set_page(1);
    net.Send(ptm::Cmd_RankBoardReq, rank);
    net.Send(ptm::Cmd_MineRankReq, ptm::MineRankReq());
    EXPECT_EQ(net.ReadOnce(), (std::vector<uint16_t>{ptm::Cmd_RankBoardResp, ptm::Cmd_MineRankResp}));
}

TEST_F(GatewayThreads, ARequestSentRightBehindTheVerificationIsAnswered) {
    // The verification is the game thread's to take; what follows it on the connection waits its turn
    // there instead of being dropped as sent before verification.
    auto verifying = SendVerification("P1");
    TestClient& net = *verifying;
    ptm::RankBoardReq rank;
    rank.set_page(1);
    net.Send(ptm::Cmd_RankBoardReq, rank);
    EXPECT_TRUE(net.Await(ptm::Cmd_ClientVertifySucceedRet));
    EXPECT_TRUE(net.Await(ptm::Cmd_RankBoardResp));
}

} // namespace
} // namespace rb::server::test
