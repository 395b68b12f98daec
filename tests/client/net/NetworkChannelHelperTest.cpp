#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "baseMsg.pb.h"
#include "engine/Log.h"
#include "game.pb.h"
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

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string Frame(int id, const std::shared_ptr<google::protobuf::Message>& msg) {
    NetworkChannelHelper helper;
    std::ostringstream out;
    EXPECT_TRUE(helper.Serialize(std::make_shared<ProtoPacket>(id, msg), out));
    return out.str();
}

class FrameCodec : public ::testing::Test {
protected:
    void SetUp() override { MsgDef::Instance().Load("10000:ClientVertifyReq\n10003:HeartBeat\n10068:StockPriceReq\n"); }
    void TearDown() override { MsgDef::Instance().MsgDict.clear(); }

    std::shared_ptr<rb::framework::Packet> Decode(const std::string& frame, std::any& customError) {
        std::istringstream head(frame.substr(0, 4));
        const auto header = helper.DeserializePacketHeader(head, customError);
        std::istringstream rest(frame.substr(4));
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
        big->add_dbids(1);
    }
    // Tag, 2-byte length and 295 packed ids: a 298-byte body under a length field of 300.
    const std::string frame = Frame(10068, big);
    EXPECT_EQ(frame.size(), 4u + 300u);
    EXPECT_EQ(frame.substr(0, 6), Bytes({0x2C, 0x01, 0x00, 0x00, 0x54, 0x27}));
}

TEST_F(FrameCodec, SerializeRefusesABodyTheLengthFieldCannotHold) {
    auto rpc = std::make_shared<ptm::RPCMsg>();
    rpc->set_data(std::string(0xFFFFFF - 2 - 5, 'x'));
    ASSERT_EQ(rpc->ByteSizeLong(), 0xFFFFFFu - 2 - 5 + 5);
    std::ostringstream out;
    EXPECT_TRUE(helper.Serialize(std::make_shared<ProtoPacket>(10009, rpc), out));
    EXPECT_EQ(out.str().substr(0, 3), Bytes({0xFF, 0xFF, 0xFF}));

    rpc->mutable_data()->push_back('x');
    LogCapture log;
    std::ostringstream refused;
    EXPECT_FALSE(helper.Serialize(std::make_shared<ProtoPacket>(10009, rpc), refused));
    EXPECT_TRUE(refused.str().empty());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Serialize: message 10009 of 16777214 bytes does not fit a frame"});
}

TEST_F(FrameCodec, DecodeReadsLengthIgnoresFlagAndParsesTheRegisteredType) {
    auto prices = std::make_shared<ptm::StockPriceReq>();
    prices->add_dbids(300);
    std::string frame = Frame(10068, prices);
    for (unsigned char flag : {0x00, 0x01, 0x7F, 0xFF}) {
        frame[3] = static_cast<char>(flag);
        std::any customError;
        const auto packet = std::dynamic_pointer_cast<ProtoPacket>(Decode(frame, customError));
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->Id, 10068);
        EXPECT_EQ(dynamic_cast<ptm::StockPriceReq&>(*packet->Msg).dbids(0), 300u);
        EXPECT_FALSE(customError.has_value());
    }

    std::any customError;
    std::istringstream head(Bytes({0x2C, 0x01, 0x00, 0xAB}));
    const auto header = std::dynamic_pointer_cast<PacketHeader>(helper.DeserializePacketHeader(head, customError));
    EXPECT_EQ(header->PacketLength, 300);
    EXPECT_EQ(header->Flag, 0xAB);
    std::istringstream maxHead(Bytes({0xFF, 0xFF, 0xFF, 0x00}));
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
    EXPECT_EQ(Decode(Bytes({0x04, 0x00, 0x00, 0x00, 0xF7, 0x2A, 0x08, 0x01}), customError), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(customError), "dont exist cmd 10999");
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"dont exist cmd 10999"});
}

TEST_F(FrameCodec, BrokenFramesLogAndThrow) {
    struct Case {
        const char* Name;
        std::string Frame;
        std::string Error;
    };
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
        EXPECT_FALSE(customError.has_value());
    }
}

} // namespace
