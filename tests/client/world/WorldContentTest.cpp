#include <gtest/gtest.h>

#include "WorldFxFixture.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "world/ParticleEffect.h"
#include "world/PawnEntity.h"

namespace rb::test {

namespace {

using engine::Engine;
using engine::GameObject;

using WorldContentTest = WorldFxFixture;

// What the pawn code expects of the shipped figure: a collider on the root for the height, the turning part
// holding the animated model, a place for the overhead display and a walking effect that waits to be played.
TEST_F(WorldContentTest, TheRoleFigureHasEveryPartThePawnUses) {
    engine::LogCapture log;
    GameObject* role = SpawnRole();
    ASSERT_NE(role, nullptr);
    Engine::RunFrames(2);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());

    auto* pawn = role->AddComponent<PawnEntity>();
    pawn->CalcHeight();
    EXPECT_FLOAT_EQ(pawn->Height, 1.8f);

    engine::Transform* turning = role->GetTransform()->Find("RotaAble");
    ASSERT_NE(turning, nullptr);
    auto* animator = turning->GetGameObject()->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // The figure's colour can be flashed.
    EXPECT_NE(turning->GetGameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(), nullptr);
    EXPECT_NE(role->GetTransform()->Find("PawnTop"), nullptr);

    engine::Transform* walk = role->GetTransform()->Find("WalkEffect");
    ASSERT_NE(walk, nullptr);
    auto* effect = walk->GetGameObject()->GetComponent<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(walk->GetGameObject()->GetComponent<engine::ParticleSystem>()->IsPlaying());
    effect->Play();
    Engine::RunFor(5.0);
    // Kept while the pawn walks on.
    EXPECT_TRUE(walk->GetGameObject()->GetComponent<engine::ParticleSystem>()->IsPlaying());
}

} // namespace

} // namespace rb::test
