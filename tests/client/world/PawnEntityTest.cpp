#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

#include "board/GridMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "ui/UIPawnTop.h"
#include "world/AIEntity.h"
#include "world/AnimeComponent.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnFan.h"
#include "world/PawnInitParam.h"
#include "world/WorldFixture.h"

namespace rb {
namespace {

constexpr const char* kRoleAsset = "Assets/ProjectRes/Entity/Role.mold";

// Tells every finished walk with where the pawn stood when it ended.
class RecordingPawn : public PawnEntity {
public:
    struct Done {
        int Node;
        glm::vec3 At;
    };
    // Recorded before the base class runs, so At is the spot where the walk itself ended.
    void OnMoveDone(std::int32_t nodeID) override {
        done.push_back({nodeID, GetTransform()->Position()});
        PawnEntity::OnMoveDone(nodeID);
    }
    // The base version is not called: a change is only noted by name here.
    void OnPropertyChange(const std::string& propName, const PropertyValue&, const PropertyValue&) override {
        changes.push_back(propName);
    }
    std::vector<Done> done;
    std::vector<std::string> changes;
};

class PawnEntityTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Node n lies at x = n, so the step from node 7 to node 0 closes the ring by going seven
        // units back along the line.
        m_Map = MakeBoard(8);
    }
    // Shows a pawn of the type standing on `node` under a new local id for the server id.
    template <class T = RecordingPawn>
    T* Show(std::uint64_t serverId, int node, const std::string& type = "Player") {
        auto property = std::make_shared<PawnProperty>();
        property->GridNode = static_cast<std::uint32_t>(node);
        property->Name = "p" + std::to_string(serverId);
        const int id = EntityIDMap::GetNewID(serverId);
        // The position passed here, (9, 0, 9), is off every node, so a pawn placed by it instead
        // of by GridNode fails the position checks.
        GameEntry::Entity->ShowEntity<T>(id, kRoleAsset, "PawnEntityGroup",
                                         PawnInitParam({9.0f, 0.0f, 9.0f}, property, type));
        // Loading takes frames, so the logic is polled for. ASSERT macros need a void function,
        // hence EXPECT here and a null check in the tests that use the result.
        EXPECT_TRUE(RunUntil([&] { return Logic<T>(id) != nullptr; }));
        return Logic<T>(id);
    }
    // Frames until the pawn's walk has ended.
    static void Walk(PawnEntity& pawn) {
        EXPECT_TRUE(RunUntil([&] { return !pawn.IsMoving; }));
    }

    GridMap* m_Map = nullptr;
};

TEST_F(PawnEntityTest, AShownPawnStandsOnItsNodeFacingTheNextWithTheHeightOfItsFigure) {
    RecordingPawn* pawn = Show(500, 7);
    ASSERT_NE(pawn, nullptr);
    // The node decides, not the server's position.
    EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(7, 0, 0));
    EXPECT_EQ(pawn->currentNodeID, 7);
    ASSERT_NE(pawn->RotaAbleRoot, nullptr);
    EXPECT_EQ(pawn->RotaAbleRoot->GetGameObject()->Name(), "RotaAble");
    // Node 8 is node 0, behind it on the line.
    const glm::vec3 facing = pawn->GetDireciton();
    EXPECT_NEAR(facing.x, -1.0f, 1e-5f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pawn->GetHeight(), 3.5f);
    EXPECT_EQ(pawn->EntityType, "Player");
    EXPECT_FALSE(pawn->IsMoving);
    // Its name plate shows the name of its property.
    ASSERT_NE(pawn->topPanel, nullptr);
    ASSERT_NE(pawn->topPanel->pawnName, nullptr);
    EXPECT_EQ(pawn->topPanel->pawnName->GetText(), "p500");
    // Its animation driver follows it: the walk animation while it walks, the revival when it lives again.
    ASSERT_NE(pawn->aniComp, nullptr);
    EXPECT_EQ(pawn->aniComp->owner, pawn);
    engine::Animator* animator = pawn->GetGameObject()->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // The trigger is set within the call and can be read at once, while the walk flag below is
    // read after a frame has run.
    pawn->SetLive();
    EXPECT_TRUE(animator->GetTrigger("Relive"));
    pawn->MoveTo(7, 2);
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(animator->GetBool("IsMove"));

    // Its property's changes reach it until it is hidden.
    std::shared_ptr<PawnProperty> property = pawn->Property;
    // The local shared_ptr keeps the property usable after the pawn is hidden. "Money" comes
    // before the hide and is recorded, "Score" comes after it and must not be.
    property->DoCallback("Money", 1.0f, 0.0f);
    GameEntry::Entity->HideEntity(pawn->Id());
    property->DoCallback("Score", 2u, 1u);
    EXPECT_EQ(pawn->changes, std::vector<std::string>{"Money"});
}

// Whatever moved it (rent, a fine, the casino, a trade), a pawn's money change rises over that pawn; other
// properties raise nothing.
TEST_F(PawnEntityTest, EveryMoneyChangeOfAPawnRisesOverItAsAFloatingText) {
    PawnEntity* remote = Show<PawnEntity>(501, 1);
    AIEntity* computer = Show<AIEntity>(502, 2, "PlayerAI");
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(computer, nullptr);
    const auto floats = [](PawnEntity& pawn) {
        std::vector<std::string> texts;
        for (auto* text : pawn.topPanel->GetGameObject()->GetComponentsInChildren<engine::Text>(false)) {
            if (text != pawn.topPanel->pawnName) {
                texts.push_back(text->GetText());
            }
        }
        return texts;
    };
    remote->Property->DoCallback("Money", 1346.0f, 1000.0f);
    remote->Property->DoCallback("Score", 3u, 1u);
    computer->Property->DoCallback("Money", 700.0f, 1000.0f);
    EXPECT_EQ(floats(*remote), std::vector<std::string>{"+346"});
    EXPECT_EQ(floats(*computer), std::vector<std::string>{"-300"});
}

TEST(PawnFanTest, OneToEightFiguresStandApartWithinTheTile) {
    for (int count = 1; count <= 8; ++count) {
        SCOPED_TRACE(count);
        const std::vector<glm::vec2> offsets = PawnFan::Offsets(count);
        ASSERT_EQ(offsets.size(), static_cast<std::size_t>(count));
        glm::vec2 sum(0.0f);
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            sum += offsets[i];
            // Inside the tile of two units, clear of the house on its outer half.
            EXPECT_LE(glm::length(offsets[i]), 0.65f);
            for (std::size_t j = i + 1; j < offsets.size(); ++j) {
                // Farther apart than half a figure, so none hides another.
                EXPECT_GE(glm::distance(offsets[i], offsets[j]), 0.4f) << i << " " << j;
            }
        }
        // Round the node itself, not to one side of it.
        EXPECT_LT(glm::length(sum / static_cast<float>(count)), 1e-4f);
    }
    EXPECT_TRUE(PawnFan::Offsets(0).empty());
}

// Only the figure and its name move aside; the pawn stands on the node, and a pawn walking off is its own
// figure again while those left behind close up.
TEST_F(PawnEntityTest, PawnsSharingANodeFanOutAndTheirNamesStandInRows) {
    std::vector<PawnEntity*> pawns;
    for (std::uint64_t id = 601; id <= 603; ++id) {
        pawns.push_back(Show<PawnEntity>(id, 2));
        ASSERT_NE(pawns.back(), nullptr);
    }
    const auto figure = [](const PawnEntity* pawn) {
        const glm::vec3 at = pawn->RotaAbleRoot->LocalPosition();
        return glm::vec2(at.x, at.z);
    };
    std::vector<float> rows;
    for (const PawnEntity* pawn : pawns) {
        EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(2, 0, 0));
        EXPECT_EQ(pawn->FanNode(), 2);
        rows.push_back(pawn->topPanel->GetTransform()->LocalPosition().y);
    }
    EXPECT_GT(glm::distance(figure(pawns[0]), figure(pawns[1])), 0.4f);
    EXPECT_GT(glm::distance(figure(pawns[1]), figure(pawns[2])), 0.4f);
    std::sort(rows.begin(), rows.end());
    EXPECT_NEAR(rows[1] - rows[0], PawnFan::NameRowHeight, 1e-5f);
    EXPECT_NEAR(rows[2] - rows[1], PawnFan::NameRowHeight, 1e-5f);

    pawns[2]->MoveTo(2, 2);
    EXPECT_EQ(figure(pawns[2]), glm::vec2(0.0f));
    EXPECT_NEAR(glm::distance(figure(pawns[0]), figure(pawns[1])), 2 * glm::length(PawnFan::Offsets(2)[0]), 1e-4f);
    Walk(*pawns[2]);
    EXPECT_EQ(pawns[2]->FanNode(), 4);
    EXPECT_EQ(figure(pawns[2]), glm::vec2(0.0f)) << "alone on its node";
    GameEntry::Entity->HideEntity(pawns[1]->Id());
    EXPECT_EQ(figure(pawns[0]), glm::vec2(0.0f)) << "alone once the other left";
}

TEST_F(PawnEntityTest, AWalkHopsOncePerNode) {
    PawnEntity* pawn = Show<PawnEntity>(700, 1);
    ASSERT_NE(pawn, nullptr);
    engine::Animator* animator = pawn->GetGameObject()->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    int hops = 0;
    const auto count = [&] {
        if (animator->GetTrigger("Jump")) {
            ++hops;
            animator->ResetTrigger("Jump");
        }
    };
    pawn->MoveTo(1, 3);
    count();
    EXPECT_TRUE(RunUntil([&] {
        count();
        return !pawn->IsMoving;
    }));
    EXPECT_EQ(hops, 3);
}

TEST_F(PawnEntityTest, OnlyPlayersAreTaggedTheLocalOneAsPlayer) {
    PlayerData::Instance()->EntityId = 42;
    struct Case {
        std::uint64_t ServerId;
        std::string Type;
        std::string Tag;
    };
    for (const Case& c : std::vector<Case>{{42, "Player", "Player"},
                                           {43, "Player", "Role"},
                                           {44, "PlayerAI", "Untagged"},
                                           {45, "AIAgent", "Untagged"}}) {
        // The two Show calls return unrelated pointer types, so one branch is cast to PawnEntity*
        // to give the conditional a common type.
        PawnEntity* pawn = c.Type == "AIAgent" ? static_cast<PawnEntity*>(Show<AIEntity>(c.ServerId, 1, c.Type))
                                               : Show(c.ServerId, 1, c.Type);
        ASSERT_NE(pawn, nullptr) << c.Type;
        EXPECT_EQ(pawn->GetGameObject()->Tag(), c.Tag) << c.ServerId << " " << c.Type;
        EXPECT_EQ(pawn->IsPlayer(), c.ServerId == 42);
        // PlayerData is asked with the local id, not with the server id 42 that it stores.
        EXPECT_EQ(PlayerData::Instance()->IsPlayer(pawn->Id()), c.ServerId == 42);
    }
}

TEST_F(PawnEntityTest, AWalkRoundTheEndOfTheRingPassesEachNodeAndStopsNearTheLast) {
    // Shown on node 2 but walked from node 5, which proves that MoveTo first places the pawn on
    // the start it is given.
    RecordingPawn* pawn = Show(500, 2);
    ASSERT_NE(pawn, nullptr);
    std::vector<std::vector<int>> walks;
    // The observer is static and captures a local by reference, so it must be reset before walks
    // goes out of scope. For start 5 and 3 steps on eight nodes the end is (5 + 3) % 8 = 0.
    PawnEntity::WalkObserver = [&](const PawnEntity&, int start, int steps, int end) {
        walks.push_back({start, steps, end});
    };
    pawn->MoveTo(5, 3);
    PawnEntity::WalkObserver = nullptr;
    EXPECT_EQ(walks, (std::vector<std::vector<int>>{{5, 3, 0}}));
    EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(5, 0, 0));
    EXPECT_TRUE(pawn->IsMoving);
    EXPECT_EQ(pawn->currentNodeID, 5);
    std::vector<int> path;
    // The path leaves out the start and lists each node still to be reached, in order.
    for (const NodeWithPos& node : pawn->pathNodes) {
        path.push_back(node.ID);
    }
    EXPECT_EQ(path, (std::vector<int>{6, 7, 0}));

    // Two nodes forward, then seven back to node 0 at 3 units a second: a little under three seconds.
    engine::Engine::RunFor(2.5);
    EXPECT_TRUE(pawn->IsMoving);
    EXPECT_TRUE(pawn->done.empty());
    Walk(*pawn);
    ASSERT_EQ(pawn->done.size(), 1u);
    EXPECT_EQ(pawn->done[0].Node, 0);
    // Reached, not snapped onto the node.
    const float off = glm::distance(pawn->done[0].At, glm::vec3(0.0f));
    EXPECT_LE(off, PawnEntity::ReachDistance);
    EXPECT_GT(off, 0.0f);
    EXPECT_EQ(pawn->GetTransform()->Position(), pawn->done[0].At);
    EXPECT_TRUE(pawn->pathNodes.empty());
    // currentNodeID is set to the start by MoveTo and is not advanced by the walk, so it still
    // reads 5 on arrival at node 0.
    EXPECT_EQ(pawn->currentNodeID, 5);
}

TEST_F(PawnEntityTest, ANewWalkReplacesTheOneUnderWayFromItsOwnStart) {
    RecordingPawn* pawn = Show(500, 0);
    ASSERT_NE(pawn, nullptr);
    pawn->MoveTo(0, 4);
    // Half a second at 3 units a second is about 1.5 units, so the first walk is cut off between
    // nodes 1 and 2.
    engine::Engine::RunFor(0.5);
    pawn->MoveTo(6, 1);
    EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(6, 0, 0));
    ASSERT_EQ(pawn->pathNodes.size(), 1u);
    EXPECT_EQ(pawn->pathNodes.front().ID, 7);
    Walk(*pawn);
    // One entry only: the replaced walk to node 4 never reports an end.
    ASSERT_EQ(pawn->done.size(), 1u);
    EXPECT_EQ(pawn->done[0].Node, 7);
}

TEST_F(PawnEntityTest, AWalkOfNoStepsEndsAtOnceOnItsStart) {
    RecordingPawn* pawn = Show(500, 3);
    ASSERT_NE(pawn, nullptr);
    // Zero and negative counts behave alike: the pawn is put on node 1, away from the node 3 it
    // was shown on, and no walk begins.
    for (int steps : {0, -2}) {
        pawn->MoveTo(1, steps);
        EXPECT_FALSE(pawn->IsMoving) << steps;
        EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(1, 0, 0));
    }
}

TEST_F(PawnEntityTest, YawsAreQuantisedToTheFourBoardDirections) {
    const glm::vec3 forward{0, 0, 1}, right{1, 0, 0}, back{0, 0, -1}, left{-1, 0, 0};
    struct Case {
        float Yaw;
        glm::vec3 Direction;
    };
    // Each quarter includes its upper edge: up to 45 is forward, above 45 to 135 right, above 135
    // to 225 back, above 225 to 315 left, and above 315 to 360 forward again. Yaws outside 0 to
    // 360 are not wrapped first: 400 gives left, not the forward of its equivalent 40.
    for (const Case& c : std::vector<Case>{{0, forward},
                                           {45, forward},
                                           {45.5f, right},
                                           {135, right},
                                           {136, back},
                                           {225, back},
                                           {300, left},
                                           {315, left},
                                           {316, forward},
                                           {360, forward},
                                           {-10, left},
                                           {400, left}}) {
        EXPECT_EQ(PawnEntity::GetDirection({0, c.Yaw, 0}), c.Direction) << c.Yaw;
    }
}

TEST_F(PawnEntityTest, TheTopAnchorSitsAtThePawnsHeightAndUndoesTheModelsScale) {
    RecordingPawn* pawn = Show(500, 0);
    ASSERT_NE(pawn, nullptr);
    engine::GameObject* model = engine::GameObject::Create("Model", pawn->GetTransform());
    // The anchor's scale is the reciprocal on each axis: 2, 4 and 0.5 become 0.5, 0.25 and 2. It
    // hangs from the pawn, not the model, at the pawn's height of 3.5.
    model->GetTransform()->SetLocalScale({2.0f, 4.0f, 0.5f});
    engine::Transform* anchor = pawn->GetOrCreateTopPropTransfrom(model->GetTransform());
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->Parent(), pawn->GetTransform());
    EXPECT_EQ(anchor->LocalPosition(), glm::vec3(0.0f, 3.5f, 0.0f));
    EXPECT_EQ(anchor->LocalScale(), glm::vec3(0.5f, 0.25f, 2.0f));

    // A model that brings its own anchor keeps it.
    engine::GameObject* own = engine::GameObject::Create("TopPropTran", model->GetTransform());
    // The model is searched for a child of this name before the pawn's earlier anchor is
    // considered. The child stays where it is but still receives the reciprocal scale.
    EXPECT_EQ(pawn->GetOrCreateTopPropTransfrom(model->GetTransform()), own->GetTransform());
    EXPECT_EQ(own->GetTransform()->LocalScale(), glm::vec3(0.5f, 0.25f, 2.0f));

    pawn->GetTransform()->SetPosition({1.0f, 0.75f, 1.0f});
    // Teleport takes x and z from the target and keeps the pawn's own height, so y remains 0.75
    // and the 9 is ignored.
    pawn->Teleport({4.0f, 9.0f, 5.0f});
    EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(4.0f, 0.75f, 5.0f));
}

} // namespace
} // namespace rb
