/*
 * Tests how Lua scripts are loaded and run, how the debugger lists values, and how the start
 * procedure hands the shipped archive to the Lua host. The host tests write small zip archives,
 * pass them to Initialization and run modules from them by name. Results are read back from Lua
 * globals or from the captured log. The last test starts the shell itself and lets a shipped
 * module describe the player.
 */
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <zip.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "lua/LuaComponent.h"
#include "lua/LuaDebugTool.h"
#include "lua/ProcedureLua.h"
#include "shell/ShellFixture.h"

namespace rb::test {
namespace {

// Reads a global as text and leaves the Lua stack as deep as it was. lua_tostring gives null for
// anything but a string or a number, which becomes "(nil)" here. The text is copied before the
// pop, since Lua may free the string once it is off the stack.
std::string LuaGlobal(lua_State* state, const std::string& name) {
    lua_getglobal(state, name.c_str());
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "(nil)";
    lua_pop(state, 1);
    return value;
}

// Looks for a part of a line, because script errors carry further text around the message.
bool AnyErrorContains(const engine::LogCapture& log, const std::string& part) {
    for (const std::string& line : log.Texts(engine::LogLevel::Error)) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A script archive with the given entries, in a folder of its own.
class ScriptArchive {
public:
    explicit ScriptArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag) {
        // The process id keeps runs apart, and the tag keeps apart two archives made within one
        // test.
        m_Path = std::filesystem::temp_directory_path() / ("rb-lua-" + std::to_string(::getpid()) + "-" + tag + ".dat");
        int code = 0;
        zip_t* archive = zip_open(m_Path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const auto& [name, text] : entries) {
            // The last argument 0 means that libzip does not take over the buffer. It reads the
            // text only in zip_close, so the entries must live until then.
            zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
            zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        }
        zip_close(archive);
    }
    // The file goes with this object, so a test keeps the object for as long as the host uses the
    // archive.
    ~ScriptArchive() { std::filesystem::remove(m_Path); }
    std::shared_ptr<framework::AssetArchive> Open() const { return framework::AssetArchive::Open(m_Path.string()); }

private:
    std::filesystem::path m_Path;
};

class LuaHostTest : public testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    // Creates the host on first use, after SetUp has reset the engine. The pointer does not own
    // the component, which belongs to its game object.
    LuaComponent& Host() {
        if (m_Host == nullptr) {
            m_Host = engine::GameObject::Create("Lua")->AddComponent<LuaComponent>();
        }
        return *m_Host;
    }
    // tostring runs inside Lua, so booleans and nil come back as readable text too. A failed
    // expression is reported here, not just at the comparison.
    std::string Global(const std::string& expression) {
        EXPECT_TRUE(Host().DoString("probe = tostring(" + expression + ")"));
        return GlobalString("probe");
    }
    std::string GlobalString(const std::string& name) { return LuaGlobal(Host().luaenv, name); }

    LuaComponent* m_Host = nullptr;
};

TEST_F(LuaHostTest, AModuleRunsOnceAndItsChunkIsReadOnce) {
    // The module counts its own runs: a second run would make runs 2.
    ScriptArchive archive({{"ui.main", "runs = (runs or 0) + 1 return {}"}}, "once");
    Host().Initialization(archive.Open());
    ASSERT_TRUE(Host().isInitialization);

    EXPECT_TRUE(Host().DoFile("ui.main"));
    EXPECT_TRUE(Host().DoFile("ui.main"));
    EXPECT_EQ(Global("runs"), "1");
    ASSERT_EQ(Host().fileCache.size(), 1u);
    // The cache key is the full asset path, not the module name, and the two dots before "bytes"
    // belong to it.
    EXPECT_TRUE(Host().fileCache.contains("Assets/ProjectRes/Lua/ui.main..bytes"));

    // Asked again, the loader answers from its cache without the archive.
    Host().bundle.reset();
    EXPECT_TRUE(Host().Loader("ui.main").has_value());
    // A name that is not in the cache needs the archive, and that is gone.
    EXPECT_FALSE(Host().Loader("ui.other").has_value());
}

TEST_F(LuaHostTest, TheFirstArchiveStaysAndAMissingOneIsLogged) {
    ScriptArchive first({{"m", "which = 'first'"}}, "first");
    ScriptArchive second({{"m", "which = 'second'"}}, "second");
    engine::LogCapture log;
    // A null archive is refused without marking the host as initialised, so a real one can still
    // be given afterwards.
    Host().Initialization(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "lua bundle is null"));
    EXPECT_FALSE(Host().isInitialization);
    EXPECT_FALSE(Host().Loader("m").has_value());

    Host().Initialization(first.Open());
    // The second archive has the same module name, so the value of which tells whose script was
    // run.
    Host().Initialization(second.Open());
    EXPECT_TRUE(Host().DoFile("m"));
    EXPECT_EQ(GlobalString("which"), "first");
}

TEST_F(LuaHostTest, ScriptErrorsAreLoggedAndTheEnvironmentGoesOn) {
    ScriptArchive archive({{"broken", "this is not lua"}}, "errors");
    Host().Initialization(archive.Open());
    engine::LogCapture log;
    EXPECT_FALSE(Host().DoFile("absent"));
    EXPECT_FALSE(Host().DoFile("broken"));
    EXPECT_FALSE(Host().DoString("error('boom')"));
    EXPECT_TRUE(AnyErrorContains(log, "no module 'absent' in the script archive"));
    // Text given to DoString runs under the name "chunk", which is how its errors show their
    // position.
    EXPECT_TRUE(AnyErrorContains(log, "[string \"chunk\"]:1: boom"));
    // A plain sum still works after three failures, so none of them left the environment unusable.
    EXPECT_EQ(Global("1 + 1"), "2");
}

TEST(LuaDebugToolTest, ListsElementsMembersAndEntries) {
    auto records = LuaDebugTool::getUserDataInfo(DebugValue::OfSequence("int[]", std::vector<int>{4, 5}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "[0]");
    EXPECT_EQ(records[1].name, "[1]");
    EXPECT_EQ(records[1].valueType, "int");
    EXPECT_EQ(records[1].valueStr, "5");
    EXPECT_FALSE(records[0].isValue);

    DebugValue object = DebugValue::OfObject("Holder");
    // Properties are listed before fields, so the records come as Count, Empty, Child. Of the two
    // fields only the child object has isValue set; the empty one reads "Null", with a single
    // blank as its type.
    object.properties = {{"Count", DebugValue::Of(2)}};
    object.fields = {{"Empty", DebugValue{}}, {"Child", DebugValue::OfObject("Child")}};
    records = LuaDebugTool::getUserDataInfo(object);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "Count");
    EXPECT_EQ(records[1].name, "Empty");
    EXPECT_EQ(records[1].valueStr, "Null");
    EXPECT_EQ(records[1].valueType, " ");
    EXPECT_FALSE(records[1].isValue);
    EXPECT_TRUE(records[2].isValue);

    DebugValue table;
    table.shape = DebugValue::Shape::Table;
    // The keys are given as b, then a, and the records keep that order instead of sorting it. Each
    // key becomes a name in brackets, and true is written "True".
    table.entries = {{DebugValue::Of("b"), DebugValue::Of(1.5f)}, {DebugValue::Of("a"), DebugValue::Of(true)}};
    records = LuaDebugTool::getUserDataInfo(table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "[b]");
    EXPECT_EQ(records[0].valueStr, "1.5");
    EXPECT_EQ(records[1].valueStr, "True");

    DebugValue unindexed;
    unindexed.shape = DebugValue::Shape::Unindexed;
    EXPECT_TRUE(LuaDebugTool::getUserDataInfo(unindexed).empty());

    EXPECT_FALSE(LuaDebugTool::checkIsValue("int"));
    EXPECT_FALSE(LuaDebugTool::checkIsValue("string"));
    // With the second argument true, this type name gets the same answer as the plain types int
    // and string.
    EXPECT_FALSE(LuaDebugTool::checkIsValue("EPawnStatus", true));
    EXPECT_TRUE(LuaDebugTool::checkIsValue("PawnProperty"));
}

TEST(LuaDebugToolTest, OpensProtocolMessagesFieldByField) {
    ptm::PlayerStockItem item;
    item.set_stockid(42);
    item.set_stockname("小明");
    auto records = LuaDebugTool::getUserDataInfo(DebugValue::OfMessage(item));
    // Only a lower limit, since the message may have more fields than the ones looked at here.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].name, "StockID");
    EXPECT_EQ(records[0].valueType, "ulong");
    EXPECT_EQ(records[0].valueStr, "42");
    EXPECT_EQ(records[2].valueStr, "小明");
}

// The shipped archive, opened by the Lua procedure, and its example module reading the player through the
// debugger's view.
class ProcedureLuaTest : public ShellFixture {};

TEST_F(ProcedureLuaTest, HandsTheShippedArchiveToTheHostThenGoesToLogin) {
    BuildStartScene(framework::ResourceMode::Updatable, "ProcedureLua");
    engine::GameObject::Create("Lua")->AddComponent<LuaComponent>();
    ASSERT_TRUE(RunUntilStarted());
    ASSERT_TRUE(engine::Engine::RunUntil([] { return LoginStandIn::Entered == 1; }, 1.0));
    ASSERT_NE(GameEntry::Lua, nullptr);
    EXPECT_TRUE(GameEntry::Lua->isInitialization);

    // The player is created only now, since the script reads it when describe is called.
    PlayerData::InitData();
    PlayerData::Instance()->EntityId = 7;
    PlayerData::Instance()->Propertys.Name = "小明";
    PlayerData::Instance()->Login.Token = "secret-token";
    ASSERT_TRUE(GameEntry::Lua->DoString("summary = require('ui.main').describe('PlayerData')"));
    const std::string summary = LuaGlobal(GameEntry::Lua->luaenv, "summary");
    // The summary is already a copy of its own, so the player can go before it is checked.
    PlayerData::SetInstance(nullptr);
    EXPECT_NE(summary.find("Propertys (PawnProperty) = PawnProperty"), std::string::npos) << summary;
    EXPECT_NE(summary.find("EntityId (ulong) = 7"), std::string::npos) << summary;
    // The token was set on the player above, but the debugger's view must not show it.
    EXPECT_EQ(summary.find("secret-token"), std::string::npos) << summary;
}

} // namespace
} // namespace rb::test
