// The game thread's state: names, the requests it does not take, and its timed rules.
#include "game/GameStateFixture.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace rb::server::test {
namespace {

// A name is stored apart from the rest of the player's row, which every move writes: a rename followed by
// trades must survive a restart, and the search must know the player by the new name only.
TEST_F(GameStateTest, ARenameSurvivesLaterMovesAndARestartAndTheSearchFollowsIt) {
    const uint64_t a = Join("A", true);
    auto name = [&](const std::string& n) {
        ptm::SetNameReq req;
        req.set_playername(n);
        ASSERT_TRUE(Game->Handle(a, ptm::Cmd_SetNameReq, req));
        const auto resp = Sink.Last<ptm::SetNameResp>(a, ptm::Cmd_SetNameResp);
        ASSERT_TRUE(resp);
        ASSERT_EQ(resp->err(), ptm::NoneError);
    };
    auto found = [&](const std::string& key) {
        ptm::SearchReq req;
        req.set_key(key);
        EXPECT_TRUE(Game->Handle(a, ptm::Cmd_SearchReq, req));
        const auto resp = Sink.Last<ptm::SearchResp>(a, ptm::Cmd_SearchResp);
        return resp ? resp->items_size() : -1;
    };
    name("旧名");
    EXPECT_EQ(found("旧"), 1);
    name("新名");
    Buy(a, a, 3);
    EXPECT_EQ(found("旧"), 0);
    EXPECT_EQ(found("新"), 1);

    Restart();
    Game->Connect(a, 1);
    EXPECT_EQ(found("旧"), 0);
    EXPECT_EQ(found("新名"), 1);
    const auto stored = Db.LoadPlayers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "新名");
}

// A timed rule whose transaction cannot begin changes nothing and runs at the next tick that can store it: run
// from memory alone, the release of a forced stop would never reach its player and a computer player's pawn
// would jump. The lock is waited for briefly, since every player waits with the game.
TEST_F(GameStateTest, TimedRulesWaitForALockedDatabaseAndStallNoTickForLong) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rb-tick-lock-" + std::to_string(::getpid()) + ".db")).string();
    auto remove = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path + suffix);
        }
    };
    remove();
    Storage db;
    std::string error;
    ASSERT_TRUE(db.Open(path, error, ServerSettings().DatabaseBusyTimeoutMs)) << error;
    Settings.DebugCommands = true;
    Settings.AiTurnIntervalMs = 1000;
    GameState game(Settings, *BoardData, db, Clock, Sink);
    game.AddAiPlayers(1);
    const uint64_t human = game.RegisterUser("H").value_or(0);
    game.Connect(human, 1);
    ASSERT_TRUE(game.Handle(human, ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
    const auto stop = std::find_if(BoardData->Nodes().begin(), BoardData->Nodes().end(), [](const BoardNode& n) {
        return n.Type == ptm::Trap && n.HasEvent(ptm::ForceStop) && n.Time1 > 0;
    });
    ASSERT_NE(stop, BoardData->Nodes().end());
    ptm::DebugCmd place;
    place.set_cmd("SetPos");
    place.set_val(static_cast<uint64_t>(stop->Id));
    place.set_token(Settings.DebugToken);
    ASSERT_TRUE(game.Handle(human, ptm::Cmd_DebugCmd, place));
    ptm::IntoNodeReq into;
    into.set_nodeid(stop->Id);
    ASSERT_TRUE(game.Handle(human, ptm::Cmd_IntoNodeReq, into));
    ASSERT_EQ(Sink.Last<ptm::IntoNodeResp>(human, ptm::Cmd_IntoNodeResp).value().event(), ptm::ForceStop);
    const auto stored = db.LoadPlayers();
    const auto ai = std::find_if(stored.begin(), stored.end(), [](const PlayerRecord& p) { return p.IsAi; });
    ASSERT_NE(ai, stored.end());

    Sink.Frames.clear();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Clock.Advance(stop->Time1 * 1000LL + Settings.AiTurnIntervalMs);
    // A round as the gateway runs it: the timed rules, a query and a write, in one group.
    const auto begun = std::chrono::steady_clock::now();
    game.HoldCommits();
    game.Tick();
    ASSERT_TRUE(game.Handle(human, ptm::Cmd_RankBoardReq, ptm::RankBoardReq()));
    ASSERT_TRUE(game.Handle(human, ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    game.Commit();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(FrameIds(Sink, human), (std::vector<uint16_t>{ptm::Cmd_RankBoardResp, ptm::Cmd_ServerError}));

    game.Tick();
    EXPECT_TRUE(Sink.Last<ptm::EventDoneNotify>(human, ptm::Cmd_EventDoneNotify));
    const auto walk = Sink.Last<ptm::ThrowDiceResp>(human, ptm::Cmd_ThrowDiceResp);
    ASSERT_TRUE(walk);
    EXPECT_EQ(static_cast<uint32_t>(walk->start()), ai->GridNode);
    remove();
}

TEST_F(GameStateTest, RequestsTheServerDoesNotTakeOrFromUnknownPlayersAreNotHandled) {
    const uint64_t a = Join("A", true);
    EXPECT_FALSE(Game->Handle(a, ptm::Cmd_EnterCellOk, ptm::EnterCellOk()));
    EXPECT_FALSE(Game->Handle(a + 100, ptm::Cmd_HeartBeat, ptm::HeartBeat()));
    EXPECT_TRUE(Game->Handle(a, ptm::Cmd_HeartBeat, ptm::HeartBeat()));
}

} // namespace
} // namespace rb::server::test
