/*
 * Pins down the message schema that client and gateway share: the numbering of message ids, the
 * shipped id list, and the exact bytes of chosen messages. The numbering tests walk protobuf's
 * generated descriptors rather than a copied list, so they follow the .proto files. The encoding
 * tests compare against bytes written by hand, which catches a changed field number or type that a
 * round trip would miss.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"
#include "wireOrder.pb.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::Message;
using google::protobuf::MessageFactory;

// Looks the type up among the generated descriptors and clones its prototype. The caller owns the
// result, and an unknown name gives null.
std::unique_ptr<Message> NewByName(const std::string& fullName) {
    const auto* descriptor = DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
    if (descriptor == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<Message>(MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The files that carry message ids, in the order their messages are numbered.
const std::vector<std::string> kNumberedFiles = {"baseMsg.proto", "common.proto", "game.proto", "rpcMsg.proto"};

TEST(MessageSchema, IdsFollowDeclarationOrderAcrossFiles) {
    const auto* pool = DescriptorPool::generated_pool();
    const auto* ecmd = pool->FindEnumTypeByName("ptm.ECmd");
    ASSERT_NE(ecmd, nullptr);
    ASSERT_EQ(ecmd->value(0)->name(), "Cmd_None");
    EXPECT_EQ(ecmd->value(0)->number(), 0);

    // Runs on across the files without restarting, so a message added in the middle moves the id
    // of everything after it. After three messages it would stand at 10003, and the enum would
    // need four values, counting Cmd_None.
    int expected = 10000;
    for (const auto& fileName : kNumberedFiles) {
        const auto* file = pool->FindFileByName(fileName);
        ASSERT_NE(file, nullptr) << fileName;
        // message_type_count covers top-level messages only, so nested ones take no id.
        for (int i = 0; i < file->message_type_count(); ++i, ++expected) {
            const auto& name = file->message_type(i)->name();
            const auto* value = ecmd->FindValueByName("Cmd_" + name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(value->number(), expected) << name;
            // Cmd_None sits at index 0, hence the extra 1: id 10000 must be value 1. Comparing
            // descriptor pointers checks the place in the enum as well as the number.
            EXPECT_EQ(ecmd->value(expected - 10000 + 1), value) << "ECmd out of declaration order at " << name;
        }
    }
    // Cmd_None and one id for each message of those files: none left over, none missing.
    EXPECT_EQ(ecmd->value_count(), 1 + (expected - 10000));

    // Fixed pairs catch what the loop above cannot: a message inserted in both the .proto file and
    // the enum stays consistent there, yet shifts the ids.
    const std::vector<std::pair<int, std::string>> landmarks = {
        {10000, "ClientVertifyReq"},   {10019, "DebugCmd"},       {10020, "PVector3"},
        {10023, "UserMainDataNotify"}, {10097, "PlayerRentResp"}, {10098, "SrvTimeRes"},
    };
    for (const auto& [id, name] : landmarks) {
        EXPECT_EQ(ecmd->FindValueByNumber(id)->name(), "Cmd_" + name);
        EXPECT_NE(NewByName("ptm." + name), nullptr) << name;
    }
    EXPECT_EQ(ptm::Cmd_SrvTimeRes, 10098);
}

TEST(MessageSchema, EveryTypeIsInThePoolWithoutBeingNamedInCode) {
    for (const auto* name : {"ptm.USAllEntityReq", "ptm.USUseSkill", "ptm.GameSvrState", "ptm.ReportCellLoad"}) {
        EXPECT_NE(NewByName(name), nullptr) << name;
    }
}

TEST(MessageSchema, ShippedMessageIdListMatchesTheEnum) {
    // Binary mode keeps a carriage return where the platform would strip it, so a list saved with
    // such line ends fails the name comparison.
    std::ifstream in(std::string(RB_ASSET_ROOT) + "/Resources/ClientMsgDef", std::ios::binary);
    ASSERT_TRUE(in) << "Assets/Resources/ClientMsgDef is missing";
    const auto* ecmd = DescriptorPool::generated_pool()->FindEnumTypeByName("ptm.ECmd");
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const int id = std::stoi(line.substr(0, colon));
        const auto* value = ecmd->FindValueByNumber(id);
        ASSERT_NE(value, nullptr) << line;
        EXPECT_EQ(value->name(), "Cmd_" + line.substr(colon + 1)) << line;
    }
    // One line for each id; Cmd_None is not listed, hence the minus 1.
    EXPECT_EQ(lines, ecmd->value_count() - 1);
}

TEST(MessageSchema, FieldlessAndDefaultMessagesEncodeToNothing) {
    for (const auto* name : {"HeartBeat", "ThrowDiceReq", "EnterCellReq", "DebugAOIReq", "ExitCellReq", "MineRankReq",
                             "PlayerStockReq", "AdRewardReq", "BrokenReq", "PlayerRentReq", "DealStockResp"}) {
        auto message = NewByName(std::string("ptm.") + name);
        ASSERT_NE(message, nullptr) << name;
        EXPECT_EQ(message->SerializeAsString(), "") << name;
    }

    // Fields set explicitly to their default values are left off the wire as if never set. A
    // reader gets the defaults back and cannot tell the two cases apart.
    ptm::DealStockResp deal;
    deal.set_err(ptm::NoneError);
    deal.set_isbuy(false);
    deal.set_changecount(0);
    EXPECT_EQ(deal.ByteSizeLong(), 0u);
    ptm::DealStockResp parsed;
    ASSERT_TRUE(parsed.ParseFromString(deal.SerializeAsString()));
    EXPECT_EQ(parsed.err(), ptm::NoneError);
    EXPECT_FALSE(parsed.isbuy());
    EXPECT_EQ(parsed.changecount(), 0);
    // A message-typed field, unlike the scalars above, does record whether it was present.
    EXPECT_FALSE(parsed.has_stock());
}

TEST(MessageSchema, WireBytes) {
    ptm::StockPriceReq prices;
    for (auto id : {1u, 2u, 300u}) {
        prices.add_dbids(id);
    }
    ptm::ThrowDiceResp dice;
    dice.set_entityid(1);
    dice.set_start(3);
    dice.set_steps(5);
    ptm::DealStockResp deal; // field 3 does not exist: ChangeCount is field 4
    deal.set_changecount(2);
    deal.set_isbuy(true);

    // A tag is the field number times 8 plus the wire type, so 0x20 is field 4 as a varint. The
    // repeated ids are packed: 0x0A opens field 1, 4 bytes follow, and 300 is AC 02, that is 44 +
    // 2 * 128.
    const std::vector<std::pair<const Message*, std::string>> cases = {
        {&prices, Bytes({0x0A, 0x04, 0x01, 0x02, 0xAC, 0x02})},
        {&dice, Bytes({0x08, 0x01, 0x10, 0x03, 0x18, 0x05})},
        {&deal, Bytes({0x20, 0x02, 0x28, 0x01})},
    };
    for (const auto& [message, bytes] : cases) {
        EXPECT_EQ(message->SerializeAsString(), bytes) << message->GetTypeName();
    }

    // Readers accept the unpacked form too.
    ptm::StockPriceReq unpacked;
    // Here each id has its own 0x08 tag instead of one shared length.
    ASSERT_TRUE(unpacked.ParseFromString(Bytes({0x08, 0x01, 0x08, 0x02, 0x08, 0xAC, 0x02})));
    EXPECT_EQ(std::vector<uint64_t>(unpacked.dbids().begin(), unpacked.dbids().end()),
              (std::vector<uint64_t>{1, 2, 300}));
}

TEST(MessageSchema, UnknownFieldsAndEnumNumbersSurviveAReencode) {
    // Err = 8 (no such ESrvErrCode), StockID = 7, and an undefined field 99 holding varint 5.
    const std::string wire = Bytes({0x08, 0x08, 0x10, 0x07, 0x98, 0x06, 0x05});
    // The tag 98 06 is 24 + 6 * 128 = 792, which is 99 * 8 with wire type 0. The byte comparison
    // below can hold because 99 also comes last in the input, where unknown fields are written.
    ptm::DealStockResp deal;
    ASSERT_TRUE(deal.ParseFromString(wire));
    EXPECT_EQ(static_cast<int>(deal.err()), 8);
    EXPECT_EQ(deal.stockid(), 7u);
    EXPECT_EQ(deal.SerializeAsString(), wire);
}

TEST(MessageSchema, AoiRecordsAreWalkedInWireOrder) {
    // Three map entries written by hand in the order 7, 3, 5.
    std::string wire;
    // On the wire a map is a repeated message with the key as field 1 and the value as field 2, so
    // entries can be built one by one. Key 7 gives the value "h" and the record 12 05 08 07 12 01
    // 68.
    for (int key : {7, 3, 5}) {
        ptm::wire::Int32BytesEntry entry;
        entry.set_key(key);
        entry.set_value(std::string(1, static_cast<char>('a' + key)));
        const auto body = entry.SerializeAsString();
        wire += static_cast<char>(0x12);
        // One byte is enough for the length only while a body stays under 128 bytes; these have 5.
        wire += static_cast<char>(body.size());
        wire += body;
    }

    ptm::EntityAOIS asMap;
    ASSERT_TRUE(asMap.ParseFromString(wire));
    EXPECT_EQ(asMap.data().size(), 3u);

    // Iterating over a protobuf map follows no defined order. This type reads the same bytes as a
    // repeated field, which keeps the order in which the entries were sent.
    ptm::wire::EntityAOISInOrder inOrder;
    ASSERT_TRUE(inOrder.ParseFromString(wire));
    std::vector<int> keys;
    for (const auto& entry : inOrder.data()) {
        keys.push_back(entry.key());
        // Both readings must agree on the contents; only the order differs.
        EXPECT_EQ(entry.value(), asMap.data().at(entry.key()));
    }
    EXPECT_EQ(keys, (std::vector<int>{7, 3, 5}));
}

} // namespace
