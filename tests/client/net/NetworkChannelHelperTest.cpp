#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "GatewayFixture.h"
#include "baseMsg.pb.h"
#include "engine/Log.h"
#include "framework/network/NetworkEvents.h"
#include "framework/network/TcpNetworkChannel.h"
#include "game.pb.h"
#include "net/EventHelper.h"
#include "net/MsgDef.h"
#include "net/NetworkChannelHelper.h"
#include "net/PacketHeader.h"

namespace {

using rb::MsgDef;
using rb::NetworkChannelHelper;
using rb::PacketHeader;
using rb::ProtoPacket;
using rb::engine::LogCapture;
using rb::engine::LogLevel;

// Building from iterators keeps zero bytes, which a string made from a plain C literal would be
// cut at.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Encodes with a helper of its own, so no state carries over between frames. A refused message
// fails the test but still returns whatever was written.
std::string Frame(int id, const std::shared_ptr<google::protobuf::Message>& msg) {
    NetworkChannelHelper helper;
    std::ostringstream out;
    EXPECT_TRUE(helper.Serialize(std::make_shared<ProtoPacket>(id, msg), out));
    return out.str();
}

// Calls the codec without a socket. Just three ids are registered, yet the tests also serialize
// 10008 and 10009: writing takes the id from the packet and needs no registry entry, while
// decoding does.
class FrameCodec : public ::testing::Test {
protected:
    void SetUp() override { MsgDef::Instance().Load("10000:ClientVertifyReq\n10003:HeartBeat\n10068:StockPriceReq\n"); }
    // The registry is a process-wide singleton, so the ids loaded in SetUp are removed again for
    // the tests that follow.
    void TearDown() override { MsgDef::Instance().MsgDict.clear(); }

    // Feeds the codec in two steps, the 4 header bytes and then everything after them. The rest is
    // not trimmed or padded to the announced length, so a truncated body reaches DeserializePacket
    // as it is. The frame needs at least 4 bytes, because substr(4) throws on a shorter view.
    std::shared_ptr<rb::framework::Packet> Decode(const std::string& frame, std::any& customError) {
        rb::framework::ByteStream head(std::string_view(frame).substr(0, 4));
        const auto header = helper.DeserializePacketHeader(head, customError);
        rb::framework::ByteStream rest(std::string_view(frame).substr(4));
        return helper.DeserializePacket(*header, rest, customError);
    }

    NetworkChannelHelper helper;
};

TEST_F(FrameCodec, SerializeWritesLengthFlagIdAndBody) {
    auto verify = std::make_shared<ptm::ClientVertifyReq>();
    verify->set_source(1);
    struct Case {
        int Id;
        std::shared_ptr<google::protobuf::Message> Msg;
        std::string Expected;
    };
    // Worked example: id 10003 is 0x2713 and goes out as 13 27; with no body the length is 2, the
    // id alone. A null message gives the same bytes as an empty one. For 10000 the body 08 01
    // (field 1, value 1) adds two bytes, so the length is 4.
    for (const auto& c : {
             Case{10003, std::make_shared<ptm::HeartBeat>(), Bytes({0x02, 0x00, 0x00, 0x00, 0x13, 0x27})},
             Case{10003, nullptr, Bytes({0x02, 0x00, 0x00, 0x00, 0x13, 0x27})},
             Case{10000, verify, Bytes({0x04, 0x00, 0x00, 0x00, 0x10, 0x27, 0x08, 0x01})},
             Case{10008, std::make_shared<ptm::SrvMsgTransport>(), Bytes({0x02, 0x00, 0x00, 0x00, 0x18, 0x27})},
         }) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(Frame(c.Id, c.Msg), c.Expected);
    }
    auto big = std::make_shared<ptm::StockPriceReq>();
    for (int i = 0; i < 295; ++i) {
        // The value 1 packs into one byte, so 295 ids give 295 bytes. The resulting length 300 is
        // 0x012C, which spills into the second length byte.
        big->add_dbids(1);
    }
    // Tag, 2-byte length and 295 packed ids: a 298-byte body under a length field of 300.
    const std::string frame = Frame(10068, big);
    EXPECT_EQ(frame.size(), 4u + 300u);
    EXPECT_EQ(frame.substr(0, 6), Bytes({0x2C, 0x01, 0x00, 0x00, 0x54, 0x27}));
}

TEST_F(FrameCodec, SerializeRefusesABodyTheLengthFieldCannotHold) {
    auto rpc = std::make_shared<ptm::RPCMsg>();
    // The length field tops out at 0xFFFFFF. Taking off 2 bytes for the id and 5 for the field's
    // tag and 4-byte size leaves the longest data that still fits.
    rpc->set_data(std::string(0xFFFFFF - 2 - 5, 'x'));
    ASSERT_EQ(rpc->ByteSizeLong(), 0xFFFFFFu - 2 - 5 + 5);
    std::ostringstream out;
    EXPECT_TRUE(helper.Serialize(std::make_shared<ProtoPacket>(10009, rpc), out));
    EXPECT_EQ(out.str().substr(0, 3), Bytes({0xFF, 0xFF, 0xFF}));

    // One more byte makes the body 16777214 bytes; with the id that is 0x1000000, one past what
    // three bytes can hold.
    rpc->mutable_data()->push_back('x');
    LogCapture log;
    std::ostringstream refused;
    EXPECT_FALSE(helper.Serialize(std::make_shared<ProtoPacket>(10009, rpc), refused));
    // Nothing may reach the stream on refusal, since a partial frame would shift the start of
    // whatever is written next.
    EXPECT_TRUE(refused.str().empty());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Serialize: message 10009 of 16777214 bytes does not fit a frame"});
}

TEST_F(FrameCodec, DecodeReadsLengthIgnoresFlagAndParsesTheRegisteredType) {
    auto prices = std::make_shared<ptm::StockPriceReq>();
    prices->add_dbids(300);
    std::string frame = Frame(10068, prices);
    for (unsigned char flag : {0x00, 0x01, 0x7F, 0xFF}) {
        // Byte 3 is the flag. It is overwritten after encoding, and none of the values may change
        // the length or the message.
        frame[3] = static_cast<char>(flag);
        std::any customError;
        const auto packet = std::dynamic_pointer_cast<ProtoPacket>(Decode(frame, customError));
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->Id, 10068);
        EXPECT_EQ(dynamic_cast<ptm::StockPriceReq&>(*packet->Msg).dbids(0), 300u);
        EXPECT_FALSE(customError.has_value());
    }

    std::any customError;
    // 2C 01 00 reads as 0x2C + 0x01 * 256 = 300. The fourth byte must land in Flag; read as part
    // of a 4-byte length it would give a huge number.
    const std::string headBytes = Bytes({0x2C, 0x01, 0x00, 0xAB});
    rb::framework::ByteStream head(headBytes);
    const auto header = std::dynamic_pointer_cast<PacketHeader>(helper.DeserializePacketHeader(head, customError));
    EXPECT_EQ(header->PacketLength, 300);
    EXPECT_EQ(header->Flag, 0xAB);
    const std::string maxHeadBytes = Bytes({0xFF, 0xFF, 0xFF, 0x00});
    rb::framework::ByteStream maxHead(maxHeadBytes);
    EXPECT_EQ(helper.DeserializePacketHeader(maxHead, customError)->GetPacketLength(), 0xFFFFFF);
}

TEST_F(FrameCodec, EmptyBodyDecodesToADefaultMessage) {
    std::any customError;
    const auto packet =
        std::dynamic_pointer_cast<ProtoPacket>(Decode(Bytes({0x02, 0x00, 0x00, 0x00, 0x10, 0x27}), customError));
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->Msg->GetDescriptor()->full_name(), "ptm.ClientVertifyReq");
    EXPECT_EQ(packet->Msg->ByteSizeLong(), 0u);
}

TEST_F(FrameCodec, UnregisteredIdReturnsNoneWithTheCustomErrorText) {
    LogCapture log;
    std::any customError;
    // F7 2A is 0x2AF7, or 10999, which the fixture does not register. An unknown id is reported
    // through customError and a null packet, not by an exception, so the caller can go on with the
    // next frame.
    EXPECT_EQ(Decode(Bytes({0x04, 0x00, 0x00, 0x00, 0xF7, 0x2A, 0x08, 0x01}), customError), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(customError), "dont exist cmd 10999");
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"dont exist cmd 10999"});
}

// Messages are made in one arena per batch handed to the main thread; a message kept past its packet, its
// batch and the helper itself stays whole.
TEST_F(FrameCodec, AMessageKeptOutlivesItsBatchAndTheHelper) {
    auto verify = std::make_shared<ptm::ClientVertifyReq>();
    verify->set_token(std::string(100, 't'));
    const std::string frame = Frame(10000, verify);
    std::shared_ptr<google::protobuf::Message> kept;
    {
        NetworkChannelHelper decoder;
        std::any customError;
        for (int batch = 0; batch < 3; ++batch) {
            rb::framework::ByteStream head(std::string_view(frame).substr(0, 4));
            const auto header = decoder.DeserializePacketHeader(head, customError);
            rb::framework::ByteStream rest(std::string_view(frame).substr(4));
            const auto packet =
                std::dynamic_pointer_cast<ProtoPacket>(decoder.DeserializePacket(*header, rest, customError));
            ASSERT_NE(packet, nullptr);
            // Just the first batch's message is held, while two more batches are decoded and
            // handed over and the decoder is then destroyed.
            if (batch == 0) {
                kept = packet->Msg;
            }
            decoder.PacketsHandedOver();
        }
    }
    EXPECT_EQ(static_cast<const ptm::ClientVertifyReq&>(*kept).token(), std::string(100, 't'));
}

TEST_F(FrameCodec, BrokenFramesLogAndThrow) {
    struct Case {
        const char* Name;
        std::string Frame;
        std::string Error;
    };
    // In the first case 0A announces a field of 5 bytes but the body ends there. In the second the
    // length 5 means a 3-byte body after the id, and one byte is present. Lengths 1 and 0 cannot
    // even cover the 2-byte id.
    for (const auto& c : {
             Case{"bad protobuf", Bytes({0x04, 0x00, 0x00, 0x00, 0x54, 0x27, 0x0A, 0x05}),
                  "message 10068 body of 2 bytes is not a valid StockPriceReq"},
             Case{"short body", Bytes({0x05, 0x00, 0x00, 0x00, 0x54, 0x27, 0x08}), "frame ended after 1 of 3 bytes"},
             Case{"length 1", Bytes({0x01, 0x00, 0x00, 0x00, 0x13}), "frame length 1 leaves no room for a message id"},
             Case{"length 0", Bytes({0x00, 0x00, 0x00, 0x00}), "frame length 0 leaves no room for a message id"},
         }) {
        SCOPED_TRACE(c.Name);
        LogCapture log;
        std::any customError;
        EXPECT_THROW(Decode(c.Frame, customError), std::exception);
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.Error});
        // An empty customError separates a broken frame, which throws, from an unknown id, which
        // fills it.
        EXPECT_FALSE(customError.has_value());
    }
}

} // namespace

namespace {

using rb::EventHelper;
using rb::test::MakeFrame;
using rb::test::WireFrame;

// Runs the helper inside a channel with a peer at the other end. Listen subscribes to message
// events and appends them to m_Delivered in order of arrival, which the tests compare with what
// the peer wrote.
class ChannelHelper : public rb::test::GatewayFixture {
protected:
    // Records every message event of the given ids as "id:<text format of the message>".
    void Listen(std::initializer_list<int> ids) {
        for (int id : ids) {
            m_Listener.Subscribe(id, [this](const void* sender, const rb::framework::GameEventArgs& e) {
                // Message events must name the channel's own helper as their sender. Helper()
                // dereferences m_Channel, so the null case is split off first.
                EXPECT_EQ(sender, m_Channel != nullptr ? static_cast<const void*>(Helper()) : nullptr);
                const auto msg = EventHelper::GetUserData<google::protobuf::Message>(e);
                m_Delivered.push_back(std::to_string(e.Id()) + ":" + (msg ? msg->ShortDebugString() : "none"));
            });
        }
    }

    // Creates channel "main" and connects it to a loopback port nobody listens on.
    void ConnectRefused() {
        asio::io_context io;
        // Port 0 lets the system pick a free port. Closing the acceptor after reading the number
        // leaves a port where a connect is refused.
        asio::ip::tcp::acceptor closed(io, {asio::ip::address_v4::loopback(), 0});
        const int port = closed.local_endpoint().port();
        closed.close();
        CreateChannel();
        m_Channel->Connect("127.0.0.1", port);
    }

    // The casts are unchecked: m_Channel must be non-null and a TcpNetworkChannel whose helper is
    // a NetworkChannelHelper.
    const NetworkChannelHelper* Helper() const {
        return static_cast<const NetworkChannelHelper*>(
            static_cast<rb::framework::TcpNetworkChannel*>(m_Channel)->Helper());
    }

    EventHelper m_Listener;
    std::vector<std::string> m_Delivered;
};

TEST_F(ChannelHelper, HeartbeatGoesOutEvery30SecondsOfRealTimeWhateverArrives) {
    Connect();
    auto* clock = rb::engine::Engine::GetManualClock();
    // Moves the clock in quarter seconds, a value that is exact in binary, and then freezes it.
    // Waiting for the socket between steps therefore costs no heartbeat time, however many frames
    // it takes.
    auto step = [clock](double seconds) {
        clock->SetStep(0.25);
        rb::engine::Engine::RunFor(seconds);
        clock->SetStep(0.0);
    };
    const std::string heartbeat = Bytes({0x02, 0x00, 0x00, 0x00, 0x13, 0x27});

    // A request sent just before the 30 s mark shows that no heartbeat went out ahead of it.
    step(29.75);
    rb::ClientAPI::Instance().RequestThrowDice();
    EXPECT_EQ(ReceivedFrames(1).size(), 1u);
    step(0.25);
    // Both frames have no body and take 6 bytes each, so 12 bytes mean the request and the
    // heartbeat are in.
    ASSERT_TRUE(RunUntil([&] { return m_Peer->Received().size() >= 12; }));
    EXPECT_EQ(m_Peer->Received(), Bytes({0x02, 0x00, 0x00, 0x00, 0x4B, 0x27}) + heartbeat);

    // A frame received in between does not restart the interval.
    Listen({10003});
    m_Peer->Write(MakeFrame(10003, ""));
    ASSERT_TRUE(RunUntil([&] { return m_Delivered.size() == 1; }));
    step(29.75);
    rb::ClientAPI::Instance().RequestThrowDice();
    EXPECT_EQ(ReceivedFrames(3).size(), 3u);
    step(0.25);
    EXPECT_EQ(ReceivedFrames(4).size(), 4u);
    // Three 6-byte frames came before (request, heartbeat, request), so the second heartbeat
    // starts at byte 18 and nothing may follow it.
    EXPECT_EQ(m_Peer->Received().substr(18), heartbeat);
}

TEST_F(ChannelHelper, InboundFramesBecomeQueuedMessageEventsAndUnknownIdsAreDropped) {
    Connect();
    Listen({10000, 10003, 10009, 10068, 10998, 10999});
    ptm::RPCMsg rpc;
    rpc.set_methodname("OnBankrupt");
    ptm::StockPriceReq prices;
    for (int i = 0; i < 295; ++i) {
        // Values stay within 1 to 100, one byte each when packed, which gives the 298-byte body
        // asserted below: tag, 2-byte size and 295 ids.
        prices.add_dbids(i % 100 + 1);
    }
    const std::string bigBody = prices.SerializeAsString();
    ASSERT_EQ(bigBody.size(), 298u);
    ptm::ClientVertifyReq verify;
    verify.set_uid(7);

    rb::engine::LogCapture log;
    // All six frames go out in one write, with the unregistered 10998 and 10999 between good ones.
    // Dropping a frame has to consume exactly its own bytes, or the next one would be misread.
    m_Peer->Write(MakeFrame(10000, verify.SerializeAsString(), 0xFF) + MakeFrame(10998, "\x08\x01") +
                  MakeFrame(10003, "") + MakeFrame(10999, "") + MakeFrame(10009, rpc.SerializeAsString(), 0x01) +
                  MakeFrame(10068, bigBody));
    ASSERT_EQ(MakeFrame(10068, bigBody).substr(0, 3), Bytes({0x2C, 0x01, 0x00}));
    ASSERT_TRUE(RunUntil([&] { return m_Delivered.size() == 4; }));
    // The wait above ends at the fourth event; these extra frames give a wrongly queued fifth one
    // time to show up.
    rb::engine::Engine::RunFrames(3);

    EXPECT_EQ(m_Delivered, (std::vector<std::string>{"10000:UID: 7", "10003:", "10009:MethodName: \"OnBankrupt\"",
                                                     "10068:" + prices.ShortDebugString()}));
    // The decoder logs on the receive thread, the custom-error handler on the main thread: the two interleave.
    auto errors = log.Texts(LogLevel::Error);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"[OnNetworkCustomError] dont exist cmd 10998",
                                                "[OnNetworkCustomError] dont exist cmd 10999", "dont exist cmd 10998",
                                                "dont exist cmd 10999"}));
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"RPC:OnBankrupt"});
    EXPECT_TRUE(m_Channel->Connected());
    EXPECT_FALSE(m_MsgBox.IsShow());
}

// TCP keeps no frame boundaries: however the bytes are cut or joined on the way, the same messages arrive.
TEST_F(ChannelHelper, FramesCutAtEveryByteOrJoinedOrDribbledArriveWhole) {
    Connect();
    Listen({10000, 10003, 10068});
    ptm::ClientVertifyReq verify;
    verify.set_uid(7);
    verify.set_token("tok");
    ptm::StockPriceReq prices;
    prices.add_dbids(300);
    // The third frame has an unregistered id, so four frames go in and three events are expected,
    // wherever the cut falls.
    const std::string stream = MakeFrame(10000, verify.SerializeAsString()) + MakeFrame(10003, "") +
                               MakeFrame(10999, "\x08\x01") + MakeFrame(10068, prices.SerializeAsString());
    const std::vector<std::string> expected = {"10000:" + verify.ShortDebugString(),
                                               "10003:", "10068:" + prices.ShortDebugString()};
    // Waits for the expected number of events, runs two more frames to catch surplus ones, then
    // compares and clears the list so the next round starts empty.
    auto deliveredAll = [&] {
        const bool whole = RunUntil([&] { return m_Delivered.size() >= expected.size(); });
        rb::engine::Engine::RunFrames(2);
        const bool same = m_Delivered == expected;
        m_Delivered.clear();
        return whole && same;
    };
    // The cut runs from 1 to size - 1, so both parts are non-empty and every inner position is
    // tried, in headers and ids as well as bodies.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        m_Peer->Write(stream.substr(0, cut));
        // Frames run between the two writes so that the first part can be handled on its own
        // before the second is sent.
        rb::engine::Engine::RunFrames(2);
        m_Peer->Write(stream.substr(cut));
        EXPECT_TRUE(deliveredAll()) << "cut at " << cut;
    }
    m_Peer->Write(stream + stream);
    EXPECT_TRUE(RunUntil([&] { return m_Delivered.size() == 2 * expected.size(); }));
    m_Delivered.clear();
    // A slow peer: one byte at a time, frames running in between.
    for (char byte : stream) {
        m_Peer->Write(std::string(1, byte));
        rb::engine::Engine::RunFrames(1);
    }
    EXPECT_TRUE(deliveredAll());
    EXPECT_TRUE(m_Channel->Connected());
    EXPECT_FALSE(m_MsgBox.IsShow());
}

// The largest length the field can hold carries the largest body, and it decodes like any other.
TEST_F(ChannelHelper, TheLargestFrameIsDelivered) {
    Connect();
    Listen({10009});
    ptm::RPCMsg rpc;
    rpc.set_methodname("Big");
    // Off the maximum come 2 bytes for the id, 5 for the method name field (tag, size, "Big") and
    // 5 for the tag and 4-byte size of the data.
    rpc.set_data(std::string(0xFFFFFF - 2 - 5 - 5, 'x'));
    const std::string frame = MakeFrame(10009, rpc.SerializeAsString());
    ASSERT_EQ(frame.substr(0, 3), Bytes({0xFF, 0xFF, 0xFF}));
    m_Peer->Write(frame);
    ASSERT_TRUE(RunUntil([&] { return !m_Delivered.empty(); }));
    // The expected size is the text before the data, the data itself and one closing quote.
    EXPECT_EQ(m_Delivered.front().size(),
              std::string("10009:MethodName: \"Big\" Data: \"").size() + rpc.data().size() + 1);
    EXPECT_TRUE(m_Channel->Connected());
}

TEST_F(ChannelHelper, BrokenInputShowsTheConnectionLostBoxWhoseOkRestarts) {
    // What follows the bytes of a case: a valid heartbeat frame in the same write, an orderly
    // close by the peer, or a connection reset.
    enum class Then { Heartbeat, HangUp, Reset };
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string DecoderError;
        Then After = Then::Heartbeat;
    };
    // Empty Bytes selects the refused connect. The mid-frame cases send 5 of 8 bytes, the header
    // and half the id; the last one sends 2 of the 4 header bytes.
    const std::vector<Case> cases = {
        {"undecodable body", MakeFrame(10068, "\x0A\x05"),
         "message 10068 body of 2 bytes is not a valid StockPriceReq"},
        {"length below 2", Bytes({0x01, 0x00, 0x00, 0x00, 0x13}), "frame length 1 leaves no room for a message id"},
        {"connect refused", "", ""},
        {"hang-up mid-frame", MakeFrame(10068, "\x08\x01").substr(0, 5), "", Then::HangUp},
        {"reset mid-frame", MakeFrame(10068, "\x08\x01").substr(0, 5), "", Then::Reset},
        {"reset mid-header", Bytes({0xFF, 0xFF}), "", Then::Reset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One fixture serves all cases, so subscriptions, recorded events and the restart count
        // are cleared before each.
        m_Listener.Destroy();
        m_Delivered.clear();
        m_Restarts = 0;
        rb::engine::LogCapture log;
        if (c.Bytes.empty()) {
            ConnectRefused();
        } else {
            Connect();
            Listen({10068, 10003});
            if (c.After == Then::Heartbeat) {
                // The heartbeat behind the broken frame is valid, yet m_Delivered must stay empty:
                // nothing is decoded once the stream has failed.
                m_Peer->Write(c.Bytes + MakeFrame(10003, ""));
            } else {
                m_Peer->Write(c.Bytes);
                rb::engine::Engine::RunFrames(2);
                c.After == Then::HangUp ? m_Peer->Close() : m_Peer->Reset();
            }
        }
        ASSERT_TRUE(RunUntil([&] { return m_MsgBox.IsShow(); }));
        rb::engine::Engine::RunFrames(3);
        EXPECT_TRUE(m_Delivered.empty());
        EXPECT_FALSE(m_Channel->Connected());
        if (!c.DecoderError.empty()) {
            // Other errors may be logged as the connection goes down, so just the first one is
            // compared.
            EXPECT_EQ(log.Texts(LogLevel::Error).front(), c.DecoderError);
        }
        EXPECT_EQ(m_MsgBox.param.Content, "网络连接已断开");
        EXPECT_TRUE(m_MsgBox.IsCloseBtnShown());
        // Showing the box restarts nothing by itself; the OK click does, exactly once.
        EXPECT_EQ(m_Restarts, 0);
        m_MsgBox.OnClickOkBtn();
        EXPECT_EQ(m_Restarts, 1);
        EXPECT_FALSE(m_MsgBox.IsShow());
    }
}

// A dictionary without the text (or no dictionary at all) must not leave the player an empty box.
TEST_F(ChannelHelper, TheConnectionLostBoxShowsTheKeyWhenTheDictionaryLacksItsText) {
    m_Localization.RemoveRawString("UIMsgBox.Disconnect");
    for (rb::framework::LocalizationComponent* localization :
         {&m_Localization, static_cast<rb::framework::LocalizationComponent*>(nullptr)}) {
        rb::GameEntry::Localization = localization;
        m_MsgBox.OnClickClose();
        rb::engine::LogCapture log;
        ConnectRefused();
        ASSERT_TRUE(RunUntil([&] { return m_MsgBox.IsShow(); }));
        EXPECT_EQ(m_MsgBox.param.Content, "UIMsgBox.Disconnect");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "ConnectionLostBox: no dictionary text for UIMsgBox.Disconnect"));
    }
}

TEST_F(ChannelHelper, APeerCloseIsALostConnectionAndAClientCloseIsNot) {
    // The gateway closes cleanly on a bad token, a second login, a timeout or its stop: the player is told.
    Connect();
    rb::engine::LogCapture log;
    m_Peer->Close();
    ASSERT_TRUE(RunUntil([&] { return m_MsgBox.IsShow(); }));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OnNetworkClosed"));
    EXPECT_EQ(m_MsgBox.param.Content, "网络连接已断开");
    EXPECT_TRUE(m_MsgBox.IsCloseBtnShown());
    EXPECT_FALSE(m_Channel->Connected());
    m_MsgBox.OnClickOkBtn();
    EXPECT_EQ(m_Restarts, 1);
    EXPECT_FALSE(m_MsgBox.IsShow());

    // A close the client asks for itself tells nobody anything.
    Connect();
    m_Channel->Close();
    // Once the peer has seen the close, a few more frames leave time for a late box, which must
    // not come.
    ASSERT_TRUE(RunUntil([&] { return m_Peer->Closed(); }));
    rb::engine::Engine::RunFrames(3);
    EXPECT_FALSE(m_MsgBox.IsShow());
    // Still 1 from the OK click in the first half.
    EXPECT_EQ(m_Restarts, 1);
}

// Closed with its close button the box only hides; every request on the dead channel is a network error that
// brings it back, so a player who waits for an answer is told why none comes.
TEST_F(ChannelHelper, TheCloseButtonOnlyHidesTheConnectionLostBoxAndTheNextRequestBringsItBack) {
    Connect();
    m_Peer->Write(Bytes({0x00, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(RunUntil([&] { return m_MsgBox.IsShow(); }));
    m_MsgBox.OnClickClose();
    EXPECT_FALSE(m_MsgBox.IsShow());
    EXPECT_EQ(m_Restarts, 0);

    rb::engine::LogCapture log;
    rb::ClientAPI::Instance().RequestThrowDice();
    ASSERT_TRUE(RunUntil([&] { return m_MsgBox.IsShow(); }));
    EXPECT_EQ(m_MsgBox.param.Content, "网络连接已断开");
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "OnNetworkError: Channel 'main' is not connected; packet 10059 dropped."));
    m_MsgBox.OnClickOkBtn();
    EXPECT_EQ(m_Restarts, 1);
}

TEST_F(ChannelHelper, ShutdownDropsTheChannelEventHandlers) {
    Connect();
    const int before = m_Events.Count(rb::framework::NetworkErrorEventArgs::EventId);
    EXPECT_EQ(before, 1);
    m_Network.DestroyNetworkChannel("main");
    // The destroyed channel must not be reached through the old pointer, so it is cleared.
    m_Channel = nullptr;
    for (int id : {100, 101, 102, 103}) {
        EXPECT_EQ(m_Events.Count(id), 0) << id;
    }
}

} // namespace
