/*
 * Tests the protocol inspector from its parts up: LatencyTable pairs requests with replies and
 * times them, FrameDecoder turns a raw frame into readable lines, and ProtocolInspector records
 * the frames of a channel and shows them in a panel. The first two get made-up times and frames,
 * so their results are exact. The inspector runs in a connected client against a loopback gateway,
 * where a frame passes from the channel into the list and the latencies and from there into the
 * row and detail texts. The message registry has to be initialised before ids can be resolved to
 * names and types.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "diag/FrameDecoder.h"
#include "diag/LatencyTable.h"
#include "diag/ProtocolInspector.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "net/GatewayFixture.h"
#include "net/MsgDef.h"
#include "ui/UIGame.h"

namespace rb::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Fills the registry before each test. The aliases below add nothing to this fixture; they only
// give the tests separate suite names.
class ShippedRegistry : public testing::Test {
protected:
    void SetUp() override { MsgDef::Instance().Init(); }
};

using LatencyTableTest = ShippedRegistry;

TEST_F(LatencyTableTest, EachRequestKnowsTheReplyKindThatAnswersIt) {
    // The replies follow no single naming pattern: Resp, Ok, Ret, Notify and SucceedRet all occur.
    // Both stock requests share one reply kind, so the reply id alone cannot tell which of them
    // was answered; the order of sending decides.
    const struct {
        int Request;
        std::optional<int> Reply;
    } cases[] = {
        {ptm::Cmd_ThrowDiceReq, ptm::Cmd_ThrowDiceResp},
        {ptm::Cmd_EnterCellReq, ptm::Cmd_EnterCellOk},
        {ptm::Cmd_CellInfoReq, ptm::Cmd_CellInfoRet},
        {ptm::Cmd_BrokenReq, ptm::Cmd_BrokenNotify},
        {ptm::Cmd_ClientVertifyReq, ptm::Cmd_ClientVertifySucceedRet},
        {ptm::Cmd_BuyStockReq, ptm::Cmd_DealStockResp},
        {ptm::Cmd_SellStockReq, ptm::Cmd_DealStockResp},
        {ptm::Cmd_DebugAOIReq, ptm::Cmd_DebugAOIResp},
        // No request, or nothing answers it.
        {ptm::Cmd_HeartBeat, std::nullopt},
        {ptm::Cmd_ThrowDiceResp, std::nullopt},
        {ptm::Cmd_CreateGhostReq, std::nullopt},
        {12345, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LatencyTable::ReplyId(c.Request), c.Reply) << c.Request;
    }
}

TEST_F(LatencyTableTest, AReplyAnswersTheOldestRequestWaitingForItsKind) {
    LatencyTable table;
    // The table is handed its times and reads no clock here, so the differences below are exact
    // milliseconds.
    const Clock::time_point t0 = Clock::now();
    table.Sent(ptm::Cmd_ThrowDiceReq, t0);
    table.Sent(ptm::Cmd_BuyStockReq, t0 + milliseconds(5));
    table.Sent(ptm::Cmd_SellStockReq, t0 + milliseconds(7));
    table.Sent(ptm::Cmd_HeartBeat, t0 + milliseconds(8));
    // Pushed by the server unasked: no sample, and no request of its kind is waiting.
    table.Received(ptm::Cmd_BrokenNotify, t0 + milliseconds(9));
    // Answers the throw sent at 0, a sample of 10 ms. The deal replies after it go to the purchase
    // sent at 5 (20 - 5 = 15) and the sale sent at 7 (30 - 7 = 23); the one at 40 finds nothing
    // waiting and must leave no sample.
    table.Received(ptm::Cmd_ThrowDiceResp, t0 + milliseconds(10));
    table.Received(ptm::Cmd_DealStockResp, t0 + milliseconds(20));
    table.Received(ptm::Cmd_DealStockResp, t0 + milliseconds(30));
    table.Received(ptm::Cmd_DealStockResp, t0 + milliseconds(40));
    // The second throw takes 80 - 50 = 30 ms. The third, sent at 90, gets no reply and is the one
    // counted as waiting at the end.
    table.Sent(ptm::Cmd_ThrowDiceReq, t0 + milliseconds(50));
    table.Received(ptm::Cmd_ThrowDiceResp, t0 + milliseconds(80));
    table.Sent(ptm::Cmd_ThrowDiceReq, t0 + milliseconds(90));

    const auto& stats = table.ByRequest();
    // One entry for each request kind sent: throw, purchase and sale. The reply pushed unasked
    // makes no entry either.
    ASSERT_EQ(stats.size(), 3u) << "the heartbeat is no request";
    const LatencyTable::Stats& dice = stats.at(ptm::Cmd_ThrowDiceReq);
    EXPECT_EQ(dice.ReplyId, ptm::Cmd_ThrowDiceResp);
    EXPECT_EQ(dice.Samples, 2);
    EXPECT_DOUBLE_EQ(dice.LastMs, 30);
    // The mean of the two answered throws, (10 + 30) / 2; the waiting one does not enter it.
    EXPECT_DOUBLE_EQ(dice.MeanMs(), 20);
    EXPECT_DOUBLE_EQ(dice.MaxMs, 30);
    EXPECT_EQ(dice.Waiting, 1);
    // Both trades wait for the one deal reply, in the order they were sent.
    EXPECT_DOUBLE_EQ(stats.at(ptm::Cmd_BuyStockReq).LastMs, 15);
    EXPECT_DOUBLE_EQ(stats.at(ptm::Cmd_SellStockReq).LastMs, 23);
    EXPECT_EQ(stats.at(ptm::Cmd_SellStockReq).Samples, 1) << "the third deal reply answered nothing";
}

TEST_F(LatencyTableTest, ARefusalEndsTheOldestRequestWaitingSoItTakesNoLaterReply) {
    LatencyTable table;
    const Clock::time_point t0 = Clock::now();
    table.Refused(); // nothing waits: nothing happens
    table.Sent(ptm::Cmd_ThrowDiceReq, t0);
    table.Sent(ptm::Cmd_BuyHouseReq, t0 + milliseconds(1));
    // A refusal does not say which request it belongs to, so it is charged to the oldest one
    // waiting of any kind: the throw sent at 0, not the house purchase sent at 1.
    table.Refused();
    // The purchase still waits for its own reply and gets 4 - 1 = 3 ms.
    table.Received(ptm::Cmd_BuyHouseResp, t0 + milliseconds(4));
    table.Sent(ptm::Cmd_ThrowDiceReq, t0 + milliseconds(10));
    // If the refused throw were still waiting, it would take this reply and give 12 ms in place of
    // 12 - 10 = 2.
    table.Received(ptm::Cmd_ThrowDiceResp, t0 + milliseconds(12));

    const LatencyTable::Stats& dice = table.ByRequest().at(ptm::Cmd_ThrowDiceReq);
    EXPECT_EQ(dice.Refused, 1);
    EXPECT_EQ(dice.Waiting, 0);
    EXPECT_DOUBLE_EQ(dice.LastMs, 2) << "the refused throw did not take the later reply";
    EXPECT_DOUBLE_EQ(table.ByRequest().at(ptm::Cmd_BuyHouseReq).LastMs, 3);
}

TEST_F(LatencyTableTest, RequestsNeverAnsweredAreCountedNotKeptForeverNorPairedAcrossConnections) {
    LatencyTable table;
    const Clock::time_point t0 = Clock::now();
    // Sends three more than the table keeps. The overflow drops the oldest, those sent at 0, 1 and
    // 2 ms, and counts them as unanswered.
    for (std::size_t i = 0; i < LatencyTable::MaxWaiting + 3; ++i) {
        table.Sent(ptm::Cmd_ThrowDiceReq, t0 + milliseconds(i));
    }
    // The oldest request still kept was sent at 3 ms, hence a latency of 100 - 3 = 97.
    table.Received(ptm::Cmd_ThrowDiceResp, t0 + milliseconds(100));
    // A reference to the table's own entry, so the checks after the reconnect read the updated
    // numbers. This needs Reconnected to keep the entry and not to clear the statistics.
    const LatencyTable::Stats& dice = table.ByRequest().at(ptm::Cmd_ThrowDiceReq);
    EXPECT_EQ(dice.Unanswered, 3);
    EXPECT_EQ(dice.Waiting, static_cast<int>(LatencyTable::MaxWaiting) - 1);
    EXPECT_DOUBLE_EQ(dice.LastMs, 97) << "the oldest request still kept is answered";

    // A new connection: the old one's requests will never be answered, and the new one's reply is not theirs.
    table.Reconnected();
    // Had the old requests been kept, the oldest of them would take the next reply. With the queue
    // emptied the new throw is matched and gives 205 - 200 = 5 ms.
    table.Sent(ptm::Cmd_ThrowDiceReq, t0 + milliseconds(200));
    table.Received(ptm::Cmd_ThrowDiceResp, t0 + milliseconds(205));
    // Three dropped by the overflow, plus the MaxWaiting - 1 that were left when the connection
    // changed.
    EXPECT_EQ(dice.Unanswered, 3 + static_cast<int>(LatencyTable::MaxWaiting) - 1);
    EXPECT_EQ(dice.Waiting, 0);
    EXPECT_DOUBLE_EQ(dice.LastMs, 5);
}

using FrameDecoderTest = ShippedRegistry;

TEST_F(FrameDecoderTest, DecodesEveryFieldSetInFieldOrderWithNestingAndNames) {
    ptm::RankBoardResp board;
    ptm::RankBoardItem* first = board.add_items();
    first->set_dbid(7);
    first->set_playername("张三");
    first->set_price(1.5f);
    // An item with no field set must still be listed, as "Items[1]: {}", or the number of items
    // would be misread.
    board.add_items();
    board.set_page(2);
    ptm::ServerError error;
    // Enum values are expected by name and not by number.
    error.set_errcode(ptm::AdRewardLimit);
    ptm::ClientVertifyReq verify;
    verify.set_uid(1003);
    // 32 characters long. The decoder may give that length, but the text itself must stay out of
    // its lines.
    verify.set_token("d9f6130decabe5c410fb256eacc3200c");
    // Field 15, a varint the schema does not name.
    const std::string unknownField = ptm::ThrowDiceResp().SerializeAsString() + std::string("\x78\x01", 2);

    // An empty body is a valid message with no field set, so ThrowDiceReq still counts as decoded.
    // In the last row 0x78 is 15 << 3 with wire type 0, and the 0x01 after it is the value; such a
    // field is counted but does not make decoding fail.
    const struct {
        const char* Name;
        int Id;
        std::string Body;
        std::vector<std::string> Lines;
    } cases[] = {
        {"RankBoardResp",
         ptm::Cmd_RankBoardResp,
         board.SerializeAsString(),
         {"Items[0]:", "  DBID: 7", "  PlayerName: \"张三\"", "  Price: 1.5", "Items[1]: {}", "Page: 2"}},
        {"ServerError", ptm::Cmd_ServerError, error.SerializeAsString(), {"ErrCode: AdRewardLimit"}},
        {"ClientVertifyReq",
         ptm::Cmd_ClientVertifyReq,
         verify.SerializeAsString(),
         {"UID: 1003", "Token: (32 bytes, a secret, not shown)"}},
        {"ThrowDiceReq", ptm::Cmd_ThrowDiceReq, "", {"(no field set)"}},
        {"ThrowDiceResp", ptm::Cmd_ThrowDiceResp, unknownField, {"(1 fields the schema does not name)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Decode takes the whole frame, head included, and finds the type by the id inside it.
        const FrameDecoder::Decoded decoded = FrameDecoder::Decode(MakeFrame(c.Id, c.Body));
        EXPECT_TRUE(decoded.bDecoded);
        EXPECT_EQ(decoded.MessageId, c.Id);
        EXPECT_EQ(decoded.Name, c.Name);
        EXPECT_EQ(decoded.Lines, c.Lines);
    }
}

TEST_F(FrameDecoderTest, AFrameThatCannotBeDecodedSaysWhyAndShowsItsBytes) {
    std::string wrongLength = MakeFrame(ptm::Cmd_ThrowDiceReq, "");
    // A frame starts with a four-byte length, lowest byte first, that counts the id and the body.
    // An empty body makes it 2; writing 9 breaks only the length and leaves the id readable, so
    // the decoder can report the mismatch and still name and decode the message.
    wrongLength[0] = 9;
    // Each 0xff in the first case announces a further byte of the same number, so the body ends in
    // the middle of a varint and cannot be parsed. The third frame has one byte after its head,
    // where an id needs two.
    const struct {
        const char* Case;
        std::string Frame;
        std::string Name;
        std::vector<std::string> Lines;
    } cases[] = {
        {"a body its type refuses",
         MakeFrame(ptm::Cmd_ThrowDiceResp, "\xff\xff\xff"),
         "ThrowDiceResp",
         {"body of 3 bytes is not a valid ThrowDiceResp", "ff ff ff"}},
        {"an id the registry does not know",
         MakeFrame(12345, "ab"),
         "message 12345",
         {"message id 12345 names no message type", "body 2 bytes: 61 62"}},
        {"too short for an id",
         std::string("\x01\x00\x00\x00\x05", 5),
         "bad frame",
         {"5 bytes hold no message id", "01 00 00 00 05"}},
        {"a length field that disagrees",
         wrongLength,
         "ThrowDiceReq",
         {"length field 9 does not match the 2 bytes after the head", "(no field set)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const FrameDecoder::Decoded decoded = FrameDecoder::Decode(c.Frame);
        EXPECT_EQ(decoded.Name, c.Name);
        EXPECT_EQ(decoded.Lines, c.Lines);
    }
    // The name of this frame is known although its body is refused, so a caller has to look at
    // bDecoded and not at the name.
    EXPECT_FALSE(FrameDecoder::Decode(cases[0].Frame).bDecoded);
    // A dump stops after 24 bytes and gives the rest as a count: 30 - 24 = 6.
    EXPECT_EQ(FrameDecoder::Hex(std::string(30, '\x01')),
              "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 … 6 more");
}

// The inspector in the client as the game runs it: the real channel and helper against a loopback gateway.
class ProtocolInspectorTest : public GatewayFixture {
protected:
    void SetUp() override {
        GatewayFixture::SetUp();
        engine::Canvas::SetScreenSize({540.0f, 960.0f});
    }

    // Input is looked at once a frame, so a frame has to run while the key is down. The second
    // frame, with the key up, lets the next call for the same key count as a new press.
    static void Press(engine::KeyCode key) {
        engine::Input::SetKey(key, true);
        engine::Engine::Frame();
        engine::Input::SetKey(key, false);
        engine::Engine::Frame();
    }

    // The substitute text tells a row that does not exist from one that exists but is empty, as
    // the sixth row is with five frames.
    static std::string RowText(int row) {
        engine::GameObject* text = engine::GameObject::Find(std::string(ProtocolInspector::ObjectName) + "/Back/Row" +
                                                            std::to_string(row) + "/Text");
        return text != nullptr ? text->GetComponent<engine::Text>()->GetText() : "(no row)";
    }

    static std::string DetailShown() {
        engine::GameObject* text =
            engine::GameObject::Find(std::string(ProtocolInspector::ObjectName) + "/Back/Detail");
        return text != nullptr ? text->GetComponent<engine::Text>()->GetText() : "(no detail)";
    }
};

TEST_F(ProtocolInspectorTest, OnlyTheDebugSettingBringsItIntoBeing) {
    // Only "1" and "true" switch it on; "yes" counts as off, just like an empty value.
    const struct {
        const char* Value;
        bool bOn;
    } cases[] = {{"", false}, {"0", false}, {"yes", false}, {"1", true}, {"true", true}};
    for (const auto& c : cases) {
        DeploymentSettings::Set(UIGame::DebugKeysSetting, c.Value);
        // The inspector made here is a temporary and is gone at the end of the statement, so the
        // next value starts without one.
        EXPECT_EQ(ProtocolInspector::CreateIfEnabled() != nullptr, c.bOn) << '"' << c.Value << '"';
    }
}

TEST_F(ProtocolInspectorTest, ListsDecodesAndTimesTheFramesOfALiveChannel) {
    Connect();
    DeploymentSettings::Set(UIGame::DebugKeysSetting, "1");
    // Created after Connect, so frames exchanged while connecting are not in the list and the
    // throw is number 1.
    const std::unique_ptr<ProtocolInspector> inspector = ProtocolInspector::CreateIfEnabled();
    ASSERT_NE(inspector, nullptr);

    PlayerData::SetInstance(std::make_unique<PlayerData>());
    // The id that makes a throw reply ours. The reply for entity 10 below must be listed, but must
    // not end the wait of our request.
    PlayerData::Instance()->EntityId = 9;
    ClientAPI::Instance().RequestThrowDice();
    ReceivedFrames(1);
    ptm::ThrowDiceResp otherPawn;
    otherPawn.set_entityid(10);
    m_Peer->Write(MakeFrame(ptm::Cmd_ThrowDiceResp, otherPawn.SerializeAsString()));
    // The other pawn's reply is handled on its own before ours is written, so the two arrive at
    // different times and the latency shows which of them was matched.
    ASSERT_TRUE(RunUntil([&] { return inspector->Frames().size() == 2; }));
    ptm::ThrowDiceResp dice;
    dice.set_entityid(9);
    dice.set_start(3);
    dice.set_steps(4);
    // Ours, a frame of an id that names no type, then a body its type refuses (the channel closes on it).
    m_Peer->Write(MakeFrame(ptm::Cmd_ThrowDiceResp, dice.SerializeAsString()) + MakeFrame(10999, "") +
                  MakeFrame(ptm::Cmd_ThrowDiceResp, "\xff\xff"));
    ASSERT_TRUE(RunUntil([&] { return inspector->Frames().size() == 5; }));
    // The player's id is needed until the replies have been handled. After that the global is
    // cleared, so it does not reach into other tests.
    PlayerData::SetInstance(nullptr);

    std::vector<std::string> listed;
    for (const ProtocolInspector::Frame& frame : inspector->Frames()) {
        listed.push_back(std::string(frame.bSent ? "out " : "in ") + frame.Name + (frame.bBad ? " bad " : " ") +
                         std::to_string(frame.Size));
    }
    // Sizes count the whole frame: 4 bytes of length, 2 of id, then the body. The request has no
    // body and makes 6, one small field adds 2 for 8, three add 6 for 12, and the refused body of
    // 2 bytes gives 8. The frame that closes the channel is recorded too.
    EXPECT_EQ(listed, (std::vector<std::string>{"out ThrowDiceReq 6", "in ThrowDiceResp 8", "in ThrowDiceResp 12",
                                                "in message 10999 bad 6", "in ThrowDiceResp bad 8"}));
    const LatencyTable::Stats& latency = inspector->Latencies().ByRequest().at(ptm::Cmd_ThrowDiceReq);
    EXPECT_EQ(latency.Samples, 1);
    EXPECT_EQ(latency.Waiting, 0);
    // The other pawn's throw came first and answered nothing: the sample is ours.
    EXPECT_NEAR(latency.LastMs, (inspector->Frames()[2].Seconds - inspector->Frames()[0].Seconds) * 1000.0, 1e-6);

    EXPECT_EQ(engine::GameObject::Find(ProtocolInspector::ObjectName), nullptr) << "built only when first shown";
    Press(ProtocolInspector::ToggleKey);
    ASSERT_TRUE(inspector->Shown());
    // The rows run from the oldest frame down, so row 0 is the request and row 3 the unknown id.
    EXPECT_NE(RowText(0).find("out  ThrowDiceReq (10059)  6 B"), std::string::npos) << RowText(0);
    EXPECT_NE(RowText(3).find("not decoded"), std::string::npos) << RowText(3);
    EXPECT_EQ(RowText(5), "");
    // The newest frame is the one shown until another is chosen.
    EXPECT_NE(DetailShown().find("body of 2 bytes is not a valid ThrowDiceResp"), std::string::npos) << DetailShown();

    // Rows are counted from 0 and frames from 1, so Row2 is frame #3.
    ASSERT_TRUE(engine::PointerDriver::Click(std::string(ProtocolInspector::ObjectName) + "/Back/Row2"));
    engine::Engine::Frame();
    EXPECT_EQ(DetailShown(), "#3 received ThrowDiceResp (10060), 12 bytes, at " +
                                 fmt::format("{:.3f}", inspector->Frames()[2].Seconds) +
                                 " s\nEntityID: 9\nStart: 3\nSteps: 4");
    // Two steps up from frame 3 reach frame 1, the oldest.
    Press(engine::KeyCode::UpArrow);
    Press(engine::KeyCode::UpArrow);
    EXPECT_EQ(inspector->Selected()->Seq, 1);
    Press(engine::KeyCode::UpArrow);
    EXPECT_EQ(inspector->Selected()->Seq, 1) << "the oldest stays chosen";
    // Three steps down from frame 1 reach frame 4, the one whose id names no type.
    Press(engine::KeyCode::DownArrow);
    Press(engine::KeyCode::DownArrow);
    Press(engine::KeyCode::DownArrow);
    EXPECT_NE(DetailShown().find("names no message type"), std::string::npos) << DetailShown();
    // The first step reaches frame 5, the newest, and the second goes past the end.
    Press(engine::KeyCode::DownArrow);
    Press(engine::KeyCode::DownArrow);
    EXPECT_EQ(inspector->Selected()->Seq, 5) << "past the newest it follows the newest again";

    // Looked up before the toggle, so the check after it shows that hiding keeps the object and
    // only deactivates it.
    engine::GameObject* panel = engine::GameObject::Find(ProtocolInspector::ObjectName);
    ASSERT_NE(panel, nullptr);
    Press(ProtocolInspector::ToggleKey);
    EXPECT_FALSE(inspector->Shown());
    EXPECT_FALSE(panel->ActiveSelf());
}

} // namespace
} // namespace rb::test
