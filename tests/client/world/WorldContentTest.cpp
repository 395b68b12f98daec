#include <gtest/gtest.h>

#include "WorldFxFixture.h"
#include "ads/AdsComponents.h"
#include "board/BoardComponents.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "shell/PreAsset.h"
#include "shell/ShellComponents.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "world/CameraFollower.h"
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
    // The overhead display is a UI type.
    RegisterGameUIComponents();
    GameObject* role = SpawnRole();
    ASSERT_NE(role, nullptr);
    Engine::RunFrames(2);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());

    auto* pawn = role->AddComponent<PawnEntity>();
    pawn->CalcHeight();
    EXPECT_FLOAT_EQ(pawn->Height, 2.34f);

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

// The game scene as the game loads it: its camera, the effect templates and the message-box service.
TEST_F(WorldContentTest, TheGameSceneCarriesTheCameraTheEffectTemplatesAndTheMessageBox) {
    RegisterShellComponents();
    RegisterGameUIComponents();
    RegisterBoardComponents();
    RegisterAdsComponents();
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadScene("Assets/Scenes/Main.stage").IsValid());
    Engine::RunFrames(2);
    // Every type and field the scene names is known (other services may log their own set-up).
    for (const std::string& line : log.Texts(engine::LogLevel::Error)) {
        EXPECT_NE(line.rfind("Stage:", 0), 0u) << line;
    }

    GameObject* cameraObject = GameObject::FindWithTag("GameCamera");
    ASSERT_NE(cameraObject, nullptr);
    ASSERT_NE(cameraObject->GetComponent<engine::Camera>(), nullptr);
    auto* follower = cameraObject->GetComponent<CameraFollower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_NEAR(follower->zOffset, follower->cameraHeight * 0.46630767f, 1e-3f);
    EXPECT_NE(MessageBox::Instance(), nullptr);

    // The templates stay put; their copies run.
    ASSERT_NE(PreAsset::Instance, nullptr);
    GameObject* marker = PreAsset::Instance->PathNodeEffect;
    GameObject* money = PreAsset::Instance->FlyMoneyEffect;
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(money, nullptr);
    EXPECT_FALSE(marker->ActiveInHierarchy());
    GameObject* markerCopy = engine::Object::Instantiate(marker, {2, 0.2f, 3}, glm::quat(1, 0, 0, 0));
    GameObject* moneyCopy = engine::Object::Instantiate(money, {0, 1, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(markerCopy->ActiveInHierarchy());
    auto* moneyEffect = moneyCopy->GetComponent<ParticleEffect>();
    ASSERT_NE(moneyEffect, nullptr);
    EXPECT_GT(moneyEffect->Play(), 0.5f);
    engine::Ref<GameObject> markerHeld(markerCopy);
    engine::Ref<GameObject> moneyHeld(moneyCopy);
    Engine::RunFor(7.0);
    EXPECT_FALSE(markerHeld);
    EXPECT_FALSE(moneyHeld);
    EXPECT_EQ(PreAsset::Instance->PathNodeEffect, marker);
    EXPECT_NE(marker->GetComponent<engine::MeshRenderer>()->GetMaterial()->GetColor().a, 0.0f);
}

} // namespace

} // namespace rb::test
