/*
 * Sends real ClientAPI requests through channel "main" to a loopback TCP peer and compares the
 * bytes that arrive with separately built messages. A test calls Connect to make the channel and
 * the peer, then issues requests, and ReceivedFrames runs engine frames until enough whole frames
 * have come in. Beyond plain encoding, the tests cover where the debug token comes from, how a
 * message for the cell is wrapped in another, and what a request does without a channel. ClientAPI
 * is one shared instance bound to a channel, so the order of Connect, Reset and the requests
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GatewayFixture.h"
#include "baseMsg.pb.h"
#include "engine/Log.h"
#include "game.pb.h"

namespace {

using rb::ClientAPI;
using rb::engine::LogCapture;
using rb::engine::LogLevel;
using rb::test::WireFrame;

// Taking unsigned char lets callers write values above 0x7F without a narrowing error, and
// building from the range keeps embedded zero bytes, which a C string would cut off.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One row of the request table: Call issues the request, while Id and Expected say what must
// arrive. Name only labels a failure in the trace.
struct Request {
    const char* Name;
    std::function<void(ClientAPI&)> Call;
    int Id;
    std::shared_ptr<google::protobuf::Message> Expected;
};

// Builds an expected message. Without a fill function the fields keep their defaults, which is how
// the table states that a request carries no data.
template <class T>
std::shared_ptr<T> Msg(const std::function<void(T&)>& fill = nullptr) {
    auto msg = std::make_shared<T>();
    if (fill) {
        fill(*msg);
    }
    return msg;
}

class ClientAPITest : public rb::test::GatewayFixture {};

// The rows are sent back to back on one connection and TCP keeps their order, so frame i must
// belong to row i. A request that sent nothing, or sent twice, would show up in the frame count or
// shift the later rows.
TEST_F(ClientAPITest, EveryRequestPutsItsIdAndFieldsOnTheWire) {
    Connect();
    const std::string token = "5731R^)%)!$wqzmcrt:ke";
    ptm::MoveReq move;
    move.mutable_pos()->set_x(1.5f);
    move.set_stoped(true);
    ptm::DebugCmd setPos;
    setPos.set_cmd("SetPos");
    setPos.set_val(5);
    // This token must not reach the wire: the "DebugCmd message" row expects every other field of
    // setPos unchanged but the token replaced.
    setPos.set_token("the caller's");

    const std::vector<Request> requests = {
        {"MineRank", [](ClientAPI& api) { api.RequestMineRank(); }, 10064, Msg<ptm::MineRankReq>()},
        {"PlayerStock", [](ClientAPI& api) { api.RequestPlayerStock(); }, 10079, Msg<ptm::PlayerStockReq>()},
        {"Move", [&](ClientAPI& api) { api.RequestMove(move); }, 10042, std::make_shared<ptm::MoveReq>(move)},
        {"SetPlayerName", [](ClientAPI& api) { api.RequestSetPlayerName("大富翁"); }, 10070,
         Msg<ptm::SetNameReq>([](auto& m) { m.set_playername("大富翁"); })},
        {"EnterWorld", [](ClientAPI& api) { api.RequestEnterWorld(); }, 10015, Msg<ptm::EnterCellReq>()},
        {"ExitCell", [](ClientAPI& api) { api.RequestExitCell(); }, 10057, Msg<ptm::ExitCellReq>()},
        {"ThrowDice", [](ClientAPI& api) { api.RequestThrowDice(); }, 10059, Msg<ptm::ThrowDiceReq>()},
        {"Bet", [](ClientAPI& api) { api.RequestBet(true, 250.5f); }, 10088, Msg<ptm::BetReq>([](auto& m) {
             m.set_isbignum(true);
             m.set_money(250.5f);
         })},
        {"StockPrices",
         [](ClientAPI& api) {
             api.RequestStockPrices({9, 3, 9});
         },
         10068, Msg<ptm::StockPriceReq>([](auto& m) {
             // The repeated 9 and the unsorted order are deliberate: the ids must travel exactly
             // as given, neither sorted nor made unique.
             for (std::uint64_t id : {9, 3, 9}) {
                 m.add_dbids(id);
             }
         })},
        {"StockPrices empty", [](ClientAPI& api) { api.RequestStockPrices({}); }, 10068, Msg<ptm::StockPriceReq>()},
        {"PlayerRent", [](ClientAPI& api) { api.ReuqestPlayerRent(); }, 10096, Msg<ptm::PlayerRentReq>()},
        {"BuyHouse", [](ClientAPI& api) { api.RequestBuyHouse(12); }, 10086,
         Msg<ptm::BuyHouseReq>([](auto& m) { m.set_nodeid(12); })},
        {"IntoNode", [](ClientAPI& api) { api.RequestIntoNode(-1); }, 10082,
         Msg<ptm::IntoNodeReq>([](auto& m) { m.set_nodeid(-1); })},
        {"DebugAOIData", [](ClientAPI& api) { api.RequestDebugAOIData(); }, 10017, Msg<ptm::DebugAOIReq>()},
        {"DebugCmd text", [](ClientAPI& api) { api.RequestDebugCmd("Money"); }, 10019, Msg<ptm::DebugCmd>([&](auto& m) {
             m.set_cmd("Money");
             m.set_token(token);
         })},
        {"DebugCmd message", [&](ClientAPI& api) { api.RequestDebugCmd(setPos); }, 10019,
         Msg<ptm::DebugCmd>([&](auto& m) {
             // Copy first, then overwrite the token; the other way round the copy would bring the
             // caller's token back.
             m = setPos;
             m.set_token(token);
         })},
        {"RankBoard 0", [](ClientAPI& api) { api.RequestRankBoard(0); }, 10061, Msg<ptm::RankBoardReq>()},
        {"RankBoard 3", [](ClientAPI& api) { api.RequestRankBoard(3); }, 10061,
         Msg<ptm::RankBoardReq>([](auto& m) { m.set_page(3); })},
        {"HourPrices", [](ClientAPI& api) { api.RequestHourPrices(1ull << 40); }, 10072,
         Msg<ptm::StockHourHistroyReq>([](auto& m) { m.set_stockid(1ull << 40); })},
        {"DayPrices", [](ClientAPI& api) { api.RequestDayPrices(8); }, 10074,
         Msg<ptm::StockDayHistroyReq>([](auto& m) { m.set_stockid(8); })},
        {"BuyStock", [](ClientAPI& api) { api.RequestBuyStock(8, 100); }, 10076, Msg<ptm::BuyStockReq>([](auto& m) {
             m.set_stockid(8);
             m.set_count(100);
         })},
        {"SellStock", [](ClientAPI& api) { api.RequestSellStock(8, 5); }, 10077, Msg<ptm::SellStockReq>([](auto& m) {
             m.set_stockid(8);
             m.set_count(5);
         })},
        {"AdReward", [](ClientAPI& api) { api.RequestAdReward(); }, 10090, Msg<ptm::AdRewardReq>()},
        {"Search", [](ClientAPI& api) { api.RequestSearch("张"); }, 10094,
         Msg<ptm::SearchReq>([](auto& m) { m.set_key("张"); })},
        {"Broken", [](ClientAPI& api) { api.RequestBroken(); }, 10092, Msg<ptm::BrokenReq>()},
    };
    for (const auto& request : requests) {
        request.Call(ClientAPI::Instance());
    }
    const auto frames = ReceivedFrames(requests.size());
    // Stops here on a wrong count, since the loop below indexes frames by row.
    ASSERT_EQ(frames.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].Name);
        EXPECT_EQ(frames[i].Id, requests[i].Id);
        EXPECT_EQ(frames[i].Flag, 0);
        // Comparing serialized bytes also catches a field that was set but should not be. Page 0
        // of the rank board, for example, is a default value and so must give the same empty body
        // as an untouched message.
        const std::string expected = requests[i].Expected->SerializeAsString();
        // The length field counts the two id bytes as well as the body, so an empty request has
        // length 2.
        EXPECT_EQ(frames[i].Length, static_cast<int>(expected.size()) + 2);
        EXPECT_EQ(frames[i].Body, expected);
    }
    // Index 9 is the "StockPrices empty" row, counted from 0. Adding or removing a row above it
    // means changing this number.
    EXPECT_TRUE(frames[9].Body.empty());
}

// The first command is sent with only the environment variable set, the second with both sources
// present, so the second result proves which one wins. The setting is cleared again by the
// fixture's TearDown.
TEST_F(ClientAPITest, DebugTokenComesFromTheDeploymentSetting) {
    Connect();
    // The environment configures a deployment; an explicit setting (the command line) comes before it.
    setenv("RINGBOARD_DEBUG_TOKEN", "from-environment", 1);
    ptm::DebugCmd cmd;
    cmd.set_cmd("GetMoney");
    cmd.set_token("forged");
    ClientAPI::Instance().RequestDebugCmd(cmd);
    rb::DeploymentSettings::Set(ClientAPI::DebugTokenSetting, "from-setting");
    ClientAPI::Instance().RequestDebugCmd("PlayerTower");
    // Unset before the assertions, because a failing ASSERT returns early and would leave the
    // variable set for later tests in the same process.
    unsetenv("RINGBOARD_DEBUG_TOKEN");

    const auto frames = ReceivedFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    std::vector<std::string> sent;
    for (const auto& frame : frames) {
        ptm::DebugCmd debug;
        ASSERT_TRUE(debug.ParseFromString(frame.Body));
        sent.push_back(debug.cmd() + " " + debug.token());
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"GetMoney from-environment", "PlayerTower from-setting"}));
}

TEST_F(ClientAPITest, SendToServerWrapsAnInnerFrameForTheCell) {
    Connect();
    ptm::DebugCmd inner;
    inner.set_cmd("abc");
    // Tag, length and three characters make 5 bytes; the inner length byte checked below relies on
    // this.
    ASSERT_EQ(inner.ByteSizeLong(), 5u);
    // The cell id has to be set before sending, as each transport message carries it. A value
    // wider than 32 bits shows that no upper byte is lost.
    ClientAPI::Instance().SetCellID(0x0102030405);
    ClientAPI::Instance().SendToServer(ptm::Cmd_DebugCmd, inner);
    ClientAPI::Instance().SendToServer(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());

    // The one request the login sends itself, straight on the channel.
    m_Channel->Send(
        std::make_shared<rb::ProtoPacket>(ptm::Cmd_ClientVertifyReq, std::make_shared<ptm::ClientVertifyReq>()));

    auto frames = ReceivedFrames(3);
    ASSERT_EQ(frames.size(), 3u);
    // Bytes 0 to 2 are the length and byte 3 the flag, so the id starts at offset 4. It is
    // little-endian: 0x18 0x27 is 0x2718, or 10008.
    EXPECT_EQ(m_Peer->Received().substr(4, 2), Bytes({0x18, 0x27}));
    // The login request is the last frame and has no body, so it is exactly six bytes: length 2,
    // flag 0 and id 0x2710, which is 10000.
    EXPECT_EQ(m_Peer->Received().substr(m_Peer->Received().size() - 6), Bytes({0x02, 0x00, 0x00, 0x00, 0x10, 0x27}));
    // The login frame is not a transport message and must not go through the loop below.
    frames.pop_back();
    std::vector<std::string> contents;
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.Id, 10008);
        ptm::SrvMsgTransport transport;
        ASSERT_TRUE(transport.ParseFromString(frame.Body));
        EXPECT_EQ(transport.cellid(), 0x0102030405u);
        contents.push_back(transport.msgcontent());
    }
    // The inner header counts only the body, unlike the outer one: length 5 here, not 7. Then come
    // id 0x2723 (10019) and the 5 body bytes, 11 in all. The empty message that follows has length
    // 0 and id 0x274B (10059).
    EXPECT_EQ(contents[0], Bytes({0x05, 0x00, 0x00, 0x00, 0x23, 0x27}) + inner.SerializeAsString());
    EXPECT_EQ(contents[0].size(), 11u);
    EXPECT_EQ(contents[1], Bytes({0x00, 0x00, 0x00, 0x00, 0x4B, 0x27}));
}

TEST_F(ClientAPITest, RequestsWithoutTheirChannelFailWithAnErrorAndResetBindsTheNewOne) {
    // Capturing starts before the first request so that its error is recorded. The exact
    // comparison at the end also proves that the request sent in between logged no error.
    LogCapture log;
    // Bound before any channel exists: stays unbound until Reset.
    ClientAPI::Instance().RequestThrowDice();
    Connect();
    ClientAPI::Reset();
    ClientAPI::Instance().RequestThrowDice();
    ASSERT_EQ(ReceivedFrames(1).size(), 1u);

    // The channel is replaced without a Reset: the old binding must not reach the new channel or a dangling one.
    m_Network.DestroyNetworkChannel("main");
    ClientAPI::Instance().RequestBroken();
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"ClientAPI: no network channel main for message 10059",
                                        "ClientAPI: no network channel main for message 10092"}));
}

} // namespace
