// Cells: who is told of arrivals, turns, departures and property changes.
#include "game/GameStateFixture.h"

#include <gtest/gtest.h>

namespace rb::server::test {
namespace {

using CellsTest = GameStateTest;

// Cells of two pawns: A and B share cell 1, C and E cell 2.
class BoundedCells : public GameStateTest {
protected:
    void SetUp() override {
        Settings.CellCapacity = 2;
        GameStateTest::SetUp();
        for (const char* key : {"A", "B", "C", "E"}) {
            Ids[key] = Join(key, true);
        }
    }

    uint32_t CellOf(const char* key) {
        const auto ok = Sink.Last<ptm::EnterCellOk>(Ids[key], ptm::Cmd_EnterCellOk);
        EXPECT_TRUE(ok);
        return ok ? ok->cellid() : 0;
    }

    // The pawns the player was shown on its last entry.
    std::vector<uint64_t> Shown(const char* key) {
        std::vector<uint64_t> out;
        if (const auto aoi = Sink.Last<ptm::wire::EntityAOISInOrder>(Ids[key], ptm::Cmd_EntityAOIS)) {
            for (const auto& e : AoiEntries(*aoi)) {
                out.push_back(e.EntityId);
            }
        }
        return out;
    }

    // Who of the four was told of what the player did.
    std::vector<std::string> Told(uint16_t id) {
        std::vector<std::string> out;
        for (const auto& [key, pid] : Ids) {
            const auto ids = FrameIds(Sink, pid);
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
                out.push_back(key);
            }
        }
        return out;
    }

    std::map<std::string, uint64_t> Ids;
};

TEST_F(CellsTest, LeavingTheCellTellsTheOthersAndEndsTheirView) {
    const uint64_t a = Join("A", true);
    const uint64_t b = Join("B", true);
    // B arrived after A: B is shown A, A is told of B.
    const auto shown = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(shown);
    ASSERT_EQ(AoiEntries(*shown).size(), 1u);
    EXPECT_TRUE(AoiEntries(*shown)[0].Enter);
    EXPECT_EQ(AoiEntries(*shown)[0].EntityId, Entity[a]);

    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    EXPECT_TRUE(Sink.Last<ptm::ExitCellResp>(a, ptm::Cmd_ExitCellResp));
    const auto left = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(left);
    ASSERT_EQ(AoiEntries(*left).size(), 1u);
    EXPECT_FALSE(AoiEntries(*left)[0].Enter);
    EXPECT_EQ(AoiEntries(*left)[0].EntityId, Entity[a]);

    // Outside, a second leave is refused and A no longer sees B's turn.
    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    const auto refused = Sink.Last<ptm::ServerError>(a, ptm::Cmd_ServerError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errcode(), ptm::InValidRequest);
    ASSERT_TRUE(Game->Handle(b, ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq()));
    EXPECT_TRUE(Sink.Last<ptm::ThrowDiceResp>(b, ptm::Cmd_ThrowDiceResp));
    EXPECT_FALSE(Sink.Last<ptm::ThrowDiceResp>(a, ptm::Cmd_ThrowDiceResp));

    // Back in, A is shown B again and B is told of A.
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
    const auto again = Sink.Last<ptm::wire::EntityAOISInOrder>(a, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(again);
    ASSERT_EQ(AoiEntries(*again).size(), 1u);
    EXPECT_EQ(AoiEntries(*again)[0].EntityId, Entity[b]);
    const auto back = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(back);
    EXPECT_TRUE(AoiEntries(*back)[0].Enter);
}

TEST_F(CellsTest, ADisconnectLeavesTheCellAndOfflinePlayersAreNeverAddressed) {
    Settings.AiTurnIntervalMs = 1000;
    Restart();
    Game->AddAiPlayers(2);
    const uint64_t a = Join("A", true);
    const uint64_t b = Join("B", true);
    const auto shown = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(shown);
    EXPECT_EQ(AoiEntries(*shown).size(), 3u) << "both computer players and A";
    Game->Disconnect(a);
    const auto left = Sink.Last<ptm::wire::EntityAOISInOrder>(b, ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(left);
    EXPECT_FALSE(AoiEntries(*left)[0].Enter);
    Sink.Frames.clear();
    for (int i = 0; i < 5; ++i) {
        Clock.Advance(1000);
        Game->Tick();
    }
    EXPECT_TRUE(Sink.Last<ptm::ThrowDiceResp>(b, ptm::Cmd_ThrowDiceResp)) << "B watches the computer players";
    for (const auto& [pid, frames] : Sink.Frames) {
        EXPECT_EQ(pid, b) << "only the connected player is sent to";
    }
}

TEST_F(BoundedCells, ArrivalsTurnsAndDeparturesReachOnlyTheirCell) {
    EXPECT_EQ(CellOf("A"), 1u);
    EXPECT_EQ(CellOf("B"), 1u);
    EXPECT_EQ(CellOf("C"), 2u);
    EXPECT_EQ(CellOf("E"), 2u);
    EXPECT_EQ(Shown("B"), std::vector<uint64_t>{Entity[Ids["A"]]});
    EXPECT_EQ(Shown("E"), std::vector<uint64_t>{Entity[Ids["C"]]}) << "E is not shown the full cell";

    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["C"], ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq()));
    EXPECT_EQ(Told(ptm::Cmd_ThrowDiceResp), (std::vector<std::string>{"C", "E"}));

    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["A"], ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    EXPECT_EQ(Told(ptm::Cmd_EntityAOIS), std::vector<std::string>{"B"});

    // The room A left is taken by the next arrival, and only B sees it come.
    Sink.Frames.clear();
    Ids["F"] = Join("F", true);
    EXPECT_EQ(CellOf("F"), 1u);
    EXPECT_EQ(Shown("F"), std::vector<uint64_t>{Entity[Ids["B"]]});
    EXPECT_EQ(Told(ptm::Cmd_EntityAOIS), (std::vector<std::string>{"B", "F"}));
}

TEST_F(BoundedCells, APropertyChangeReachesItsCellAndOutsideACellOnlyThePlayer) {
    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["E"], ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    EXPECT_EQ(Told(ptm::Cmd_PropsSyncClient), (std::vector<std::string>{"C", "E"}));
    const auto sync = Sink.Last<ptm::PropsSyncClient>(Ids["C"], ptm::Cmd_PropsSyncClient);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->entityid(), Entity[Ids["E"]]) << "the change is E's pawn's";

    // Out of its cell a player still hears of its own money, and its old cell no longer does.
    ASSERT_TRUE(Game->Handle(Ids["E"], ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    Sink.Frames.clear();
    ASSERT_TRUE(Game->Handle(Ids["E"], ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    EXPECT_EQ(Told(ptm::Cmd_PropsSyncClient), std::vector<std::string>{"E"});
}

TEST_F(BoundedCells, AReconnectingPlayerSeesTheSamePawns) {
    // Cell 1 has room again, but C goes back to cell 2, where E still is.
    ASSERT_TRUE(Game->Handle(Ids["B"], ptm::Cmd_ExitCellReq, ptm::ExitCellReq()));
    Game->Disconnect(Ids["C"]);
    Entity[Ids["C"]] = Game->Connect(Ids["C"], 1);
    ASSERT_TRUE(Game->Handle(Ids["C"], ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
    EXPECT_EQ(CellOf("C"), 2u);
    EXPECT_EQ(Shown("C"), std::vector<uint64_t>{Entity[Ids["E"]]});
    const auto told = Sink.Last<ptm::wire::EntityAOISInOrder>(Ids["E"], ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(told);
    EXPECT_TRUE(AoiEntries(*told)[0].Enter);
    EXPECT_EQ(AoiEntries(*told)[0].EntityId, Entity[Ids["C"]]);
}

} // namespace
} // namespace rb::server::test
