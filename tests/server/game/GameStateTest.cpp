// The game thread's state: names, and the requests it does not take.
#include "game/GameStateFixture.h"

#include <gtest/gtest.h>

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

TEST_F(GameStateTest, RequestsTheServerDoesNotTakeOrFromUnknownPlayersAreNotHandled) {
    const uint64_t a = Join("A", true);
    EXPECT_FALSE(Game->Handle(a, ptm::Cmd_EnterCellOk, ptm::EnterCellOk()));
    EXPECT_FALSE(Game->Handle(a + 100, ptm::Cmd_HeartBeat, ptm::HeartBeat()));
    EXPECT_TRUE(Game->Handle(a, ptm::Cmd_HeartBeat, ptm::HeartBeat()));
}

} // namespace
} // namespace rb::server::test
