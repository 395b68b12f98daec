// The gateway's fault table: how frames arrive (split anywhere, run together, a byte at a time) and what a
// hostile or broken peer sends. Every case ends with the server serving the others and the peer's stored
// state whole.
#include "ServerFixture.h"
#include "server/gateway/Frame.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"

#include <thread>

namespace rb::server::test {
namespace {

using GatewayFaults = ServerFixture;

std::string Header(uint32_t length) {
    return {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
            static_cast<char>((length >> 16) & 0xFF), '\0'};
}

std::string Id(uint16_t id) {
    return {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
}

ptm::StockPriceReq PriceOf(uint64_t stock) {
    ptm::StockPriceReq req;
    req.add_dbids(stock);
    return req;
}

TEST_F(GatewayFaults, RequestsAreTakenWhereverTheStreamSplitsAndWhenTheyArriveTogether) {
    TestPlayer p = Join("S1", "切分");
    const std::string stream = *Frame::Encode(ptm::Cmd_HeartBeat, ptm::HeartBeat()) +
                               *Frame::Encode(ptm::Cmd_StockPriceReq, PriceOf(p.Uid)) +
                               *Frame::Encode(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    for (size_t split = 1; split < stream.size(); ++split) {
        p.Net->SendRaw(stream.substr(0, split));
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // two reads on the server's side
        p.Net->SendRaw(stream.substr(split));
        EXPECT_TRUE(p.Net->Await(ptm::Cmd_StockPriceResp)) << "split at " << split;
        EXPECT_TRUE(p.Net->Await(ptm::Cmd_RankBoardResp)) << "split at " << split;
    }
    std::string together;
    for (int i = 0; i < 100; ++i) {
        together += stream;
    }
    p.Net->SendRaw(together);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(p.Net->Await(ptm::Cmd_RankBoardResp)) << i;
    }
    // A byte at a time, as a slow peer sends.
    for (char byte : stream) {
        p.Net->SendRaw(std::string(1, byte));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(p.Net->Await(ptm::Cmd_StockPriceResp));
    EXPECT_TRUE(p.Net->Await(ptm::Cmd_RankBoardResp));
}

TEST_F(GatewayFaults, BadFramesCloseOnlyThatPeerAndLoseNothingStored) {
    TestPlayer watcher = Join("W1", "观众");
    struct Case {
        const char* What;
        std::string Bytes;
        bool Closes;
        bool Reset = false;
    };
    const Case cases[] = {
        {"length 0", Header(0), true},
        {"length 1", Header(1) + "\x13", true},
        {"length 2: an id and an empty body", Header(2) + Id(ptm::Cmd_HeartBeat), false},
        {"length 0xFFFFFF", Header(0xFFFFFF) + Id(ptm::Cmd_HeartBeat), true},
        {"one beyond the cap", Header(Settings.MaxFrameLength + 1) + Id(ptm::Cmd_HeartBeat), true},
        {"an unknown id", Header(5) + Id(9999) + "abc", true},
        {"a body that does not decode", Header(5) + Id(ptm::Cmd_BuyStockReq) + "\xff\xff\xff", true},
        {"a reset mid-frame", Header(40) + Id(ptm::Cmd_SetNameReq) + "\x0a\x26", true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string user = "F" + std::to_string(n);
        TestPlayer p = Join(user, "故障" + std::to_string(n++));
        // A change the server has answered, so it is stored.
        p.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
        ASSERT_TRUE(p.Net->Await(ptm::Cmd_AdRewardResp));
        if (c.Reset) {
            p.Net->Reset(c.Bytes);
        } else {
            p.Net->SendRaw(c.Bytes);
            if (c.Closes) {
                EXPECT_TRUE(p.Net->AwaitClosed());
            } else {
                EXPECT_TRUE(p.Net->Sync());
            }
        }
        EXPECT_TRUE(watcher.Net->Sync());
        p.Net.reset();
        const TestPlayer again = Connect(user);
        EXPECT_EQ(std::get<uint32_t>(again.Props.at("AdRewardTimes")), 1u);
        EXPECT_FLOAT_EQ(MoneyOf(again.Props), static_cast<float>(Settings.StartMoney + Settings.AdRewardMoney));
    }
}

} // namespace
} // namespace rb::server::test
