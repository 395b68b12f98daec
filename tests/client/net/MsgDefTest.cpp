/*
 * Checks how registry text made of "id:name" lines becomes a map from message ids to protobuf
 * descriptors, and what is logged for a bad line. The earlier tests load literal text into a local
 * object and compare the map, the lookups and the captured log. The last two go through Init on
 * the shared instance, which reads its text as a resource. That instance, the resource overrides
 * and the asset root outlive a test, so these two set or restore them around the call.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cmd.pb.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "net/MsgDef.h"

namespace {

using rb::MsgDef;
using rb::engine::LogCapture;
using rb::engine::LogLevel;

// Flattens the registry to id and full type name so it compares as a plain map. A null type turns
// into an empty string, which keeps an id without a type apart from an absent id.
std::map<int, std::string> Registered(const std::string& text) {
    MsgDef def;
    def.Load(text);
    std::map<int, std::string> names;
    for (const auto& [id, type] : def.MsgDict) {
        names[id] = type ? type->full_name() : "";
    }
    return names;
}

TEST(MsgDef, LinesRegisterTypesOfTheProtocolPackage) {
    const std::map<int, std::string> expected = {
        {10003, "ptm.HeartBeat"}, {10009, "ptm.RPCMsg"}, {10019, "ptm.DebugCmd"}};
    struct Case {
        const char* Name;
        std::string Text;
    };
    for (const auto& c : {
             Case{"line feeds", "10003:HeartBeat\n10009:RPCMsg\n10019:DebugCmd"},
             Case{"windows line ends", "10003:HeartBeat\r\n10009:RPCMsg\r\n10019:DebugCmd\r\n"},
             Case{"blank lines", "\n10003:HeartBeat\n\n10009:RPCMsg\n10019:DebugCmd\n\n"},
             Case{"spaces around ids, text after a second colon", " 10003 :HeartBeat\n10009:RPCMsg:x\n10019:DebugCmd"},
         }) {
        SCOPED_TRACE(c.Name);
        LogCapture log;
        EXPECT_EQ(Registered(c.Text), expected);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(MsgDef, NameThatIsNoMessageRegistersAnEmptyEntry) {
    MsgDef def;
    def.Load("10999:NoSuchMessage\n10003:HeartBeat\n");
    ASSERT_TRUE(def.MsgDict.contains(10999));
    EXPECT_EQ(def.MsgDict.at(10999), nullptr);
    // GetMsgType gives null both for an id registered without a type (10999) and for one never
    // registered (10004); contains() above is what tells them apart.
    EXPECT_EQ(def.GetMsgType(10999), nullptr);
    EXPECT_NE(def.GetMsgType(10003), nullptr);
    EXPECT_EQ(def.GetMsgType(10004), nullptr);
}

TEST(MsgDef, BadIdOrRepeatedIdStopsTheBuildKeepingEarlierIds) {
    struct Case {
        std::string Text;
        std::string Error;
    };
    for (const auto& c : {
             Case{"10003:HeartBeat\nx10:RPCMsg\n10019:DebugCmd\n", "parse id failed 0"},
             Case{"10003:HeartBeat\n:RPCMsg\n10019:DebugCmd\n", "parse id failed 0"},
             Case{"10003:HeartBeat\n10003:RPCMsg\n10019:DebugCmd\n", "repeated message id 10003 in ClientMsgDef"},
         }) {
        SCOPED_TRACE(c.Text);
        LogCapture log;
        // Reading stops at the bad line: 10019 is missing although its own line is well formed,
        // and a repeated 10003 keeps HeartBeat instead of taking RPCMsg.
        EXPECT_EQ(Registered(c.Text), (std::map<int, std::string>{{10003, "ptm.HeartBeat"}}));
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.Error});
    }
}

TEST(MsgDef, LoadReplacesTheEarlierRegistry) {
    MsgDef def;
    def.Load("10003:HeartBeat\n");
    def.Load("10009:RPCMsg\n");
    EXPECT_EQ(def.GetMsgType(10003), nullptr);
    EXPECT_NE(def.GetMsgType(10009), nullptr);
}

} // namespace

namespace {

// The shipped registry must name, for every id of the schema, the message of the same name; a misspelt line
// would silently drop that message's frames.
TEST(MsgDef, InitReadsTheShippedRegistryWithEveryIdOfTheSchema) {
    rb::engine::Resources::ClearOverrides();
    LogCapture log;
    MsgDef::Instance().Init();
    const auto* ecmd = ptm::ECmd_descriptor();
    std::size_t ids = 0;
    for (int i = 0; i < ecmd->value_count(); ++i) {
        const auto* value = ecmd->value(i);
        if (value->number() == 0) {
            continue;
        }
        ++ids;
        SCOPED_TRACE(value->name());
        const auto* type = MsgDef::Instance().GetMsgType(value->number());
        ASSERT_NE(type, nullptr);
        // For Cmd_EntityAOIS the registered type is ptm.wire.EntityAOISInOrder, so MessageName has
        // to yield EntityAOIS here rather than the descriptor's own name.
        EXPECT_EQ("Cmd_" + MsgDef::MessageName(*type), value->name());
    }
    EXPECT_EQ(MsgDef::Instance().MsgDict.size(), ids);
    // A map that must keep the server's order is read as its wire-order list.
    EXPECT_EQ(MsgDef::Instance().GetMsgType(ptm::Cmd_EntityAOIS)->full_name(), "ptm.wire.EntityAOISInOrder");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MsgDef, InitWithoutTheResourceRegistersNothingAndSaysSo) {
    // With one id registered first, the check at the end shows that a failed Init empties a filled
    // registry.
    rb::engine::Resources::SetOverride("ClientMsgDef", "10003:HeartBeat\n");
    MsgDef::Instance().Init();
    EXPECT_NE(MsgDef::Instance().GetMsgType(10003), nullptr);
    rb::engine::Resources::ClearOverrides();
    // The root is process-wide, so it is saved here and put back right after Init.
    const std::string root = rb::engine::Application::AssetRoot();
    rb::engine::Application::SetAssetRoot("/nonexistent");
    LogCapture log;
    MsgDef::Instance().Init();
    rb::engine::Application::SetAssetRoot(root);
    EXPECT_TRUE(MsgDef::Instance().MsgDict.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "MsgDef: no resource ClientMsgDef; no message id is registered"));
}

} // namespace
