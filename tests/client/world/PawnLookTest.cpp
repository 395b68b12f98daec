#include "world/PawnLook.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "framework/resource/ResourceComponent.h"
#include "login/PlayerData.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnInitParam.h"
#include "world/WorldComponents.h"
#include "world/WorldFixture.h"

namespace rb::test {

namespace {

// Pawns shown by the entity manager from the shipped figure.
class PawnLookTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The figure's components have to be registered before it is loaded, or they could not be
        // created from the asset.
        RegisterWorldComponents();
        // The shipped figure, not the fixture's own.
        std::filesystem::remove(std::filesystem::path(framework::ResourceComponent::ReadWritePath()) /
                                "ProjectRes/Entity/Role.mold");
    }
    // The property is left at its defaults, so pawns shown here differ only in server id and type.
    PawnEntity* Show(std::uint64_t serverId, const std::string& type) {
        const int id = EntityIDMap::GetNewID(serverId);
        GameEntry::Entity->ShowEntity<PawnEntity>(id, "Assets/ProjectRes/Entity/Role.mold", "PawnEntityGroup",
                                                  PawnInitParam({0, 0, 0}, std::make_shared<PawnProperty>(), type));
        EXPECT_TRUE(RunUntil([&] { return Logic<PawnEntity>(id) != nullptr; }));
        // One more frame after the logic exists lets the look settle before colours and marker are
        // read.
        engine::Engine::RunFrames(1);
        return Logic<PawnEntity>(id);
    }
    static engine::Color BodyColor(const PawnEntity& pawn) {
        return pawn.GetGameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>()->GetMaterial()->GetColor();
    }
    static bool Marked(const PawnEntity& pawn) {
        return pawn.GetTransform()->Find("LocalMarker")->GetGameObject()->ActiveSelf();
    }
};

TEST_F(PawnLookTest, EachPlayerHasItsOwnColourAndOnlyTheLocalPawnIsMarked) {
    // The ids lie just above 32 bits: 4294967300 is 2^32 + 4. An id cut to 32 bits on the way
    // would no longer match the player's.
    PlayerData::Instance()->EntityId = 4294967300ull;
    PawnEntity* mine = Show(4294967300ull, "Player");
    PawnEntity* other = Show(4294967301ull, "Player");
    PawnEntity* computer = Show(4294967302ull, "PlayerAI");
    ASSERT_TRUE(mine && other && computer);

    EXPECT_EQ(BodyColor(*mine), PawnLook::ColorOf(4294967300ull));
    EXPECT_EQ(BodyColor(*other), PawnLook::ColorOf(4294967301ull));
    EXPECT_NE(BodyColor(*mine), BodyColor(*other));
    EXPECT_NE(BodyColor(*other), BodyColor(*computer));
    EXPECT_TRUE(Marked(*mine));
    EXPECT_FALSE(Marked(*other));
    EXPECT_FALSE(Marked(*computer));
    EXPECT_FLOAT_EQ(mine->Height, 2.34f);
    ASSERT_NE(mine->RotaAbleRoot, nullptr);
    EXPECT_EQ(mine->RotaAbleRoot->Name(), "RotaAble");
}

} // namespace

} // namespace rb::test
