/*
 * Checks the camera that follows a pawn and the shake that swings an object about its rest
 * position. A follower takes its height and pitch when it is set up, jumps over the pawn it is
 * given, and then glides in later frames to a point behind it. The tests run fixed spans of frames
 * and compare positions with values worked out from the height and the 65 degree pitch. The shake
 * is tested on an object of its own, so the two movements do not mix.
 */
#include "world/CameraFollower.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "WorldFxFixture.h"
#include "engine/Maths.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "world/ShakeCamera.h"

namespace rb::test {

namespace {

using engine::Engine;
using engine::GameObject;

class CameraFollowerTest : public WorldFxFixture {
protected:
    // A camera made the way a scene makes one: fields authored before it is created.
    CameraFollower* MakeCamera(float height, const glm::vec3& position = {4, 7, -2}) {
        GameObject* object = GameObject::Create("GameCamera");
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->SetEulerAngles({10, 30, 5});
        // The object is inactive while the component is added, so the height is in place before
        // activation lets the set-up run.
        object->SetActive(false);
        auto* follower = object->AddComponent<CameraFollower>();
        follower->cameraHeight = height;
        object->SetActive(true);
        return follower;
    }
    static glm::vec3 At(const CameraFollower* follower) { return follower->GetTransform()->Position(); }
};

TEST_F(CameraFollowerTest, SetUpTakesTheHeightAndLooksDownAtTheFixedPitch) {
    CameraFollower* camera = MakeCamera(30.0f);
    EXPECT_EQ(At(camera), glm::vec3(4, 30, -2));
    // At 65 degrees the offset is the height divided by tan 65: 30 / 2.1445 = 13.99.
    EXPECT_NEAR(camera->zOffset, 13.99f, 0.01f);
    // The authored angles of 10, 30 and 5 are replaced entirely, not just the pitch.
    EXPECT_LT(engine::Maths::Angle(camera->GetTransform()->Rotation(), engine::Maths::Euler(65, 0, 0)), 0.01f);
    // Pitched 65 degrees down, the view's centre line meets the ground zOffset ahead of the camera.
    const glm::vec3 forward = camera->GetTransform()->Forward();
    EXPECT_NEAR(At(camera).z + forward.z * (30.0f / -forward.y), -2.0f + camera->zOffset, 1e-3f);
}

TEST_F(CameraFollowerTest, FollowingJumpsOverThePawnThenGlidesBehindIt) {
    CameraFollower* camera = MakeCamera(30.0f);
    GameObject* pawn = GameObject::Create("Pawn");
    pawn->GetTransform()->SetPosition({6, 0, 2});
    camera->SetPlayerTransform(pawn);
    // The jump puts the camera straight above the pawn, without the offset; later frames pull it
    // back from there.
    EXPECT_EQ(At(camera), glm::vec3(6, 30, 2));

    // The resting place is z = 2 - 13.99 = -11.99, so the glide runs towards smaller z and
    // overshoot would show as a value below the target.
    const glm::vec3 target{6, 30, 2 - camera->zOffset};
    Engine::RunFrames(1);
    const float firstStep = glm::distance(At(camera), glm::vec3(6, 30, 2));
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, camera->zOffset * 0.5f);
    // About a quarter second of smoothing at 60 frames a second: nearly there after one second, no overshoot.
    Engine::RunFor(1.0);
    EXPECT_NEAR(At(camera).z, target.z, 0.05f);
    EXPECT_GE(At(camera).z, target.z - 1e-3f);

    // A walking pawn drags the camera along; the offset stays the one set up.
    const float zOffset = camera->zOffset;
    pawn->GetTransform()->SetPosition({-4, 1, 8});
    Engine::RunFor(2.0);
    // The height counts from the pawn, not from the ground: the pawn stands at y 1, so the camera
    // settles at 31.
    EXPECT_LT(glm::distance(At(camera), glm::vec3(-4, 31, 8 - zOffset)), 0.01f);
    EXPECT_EQ(camera->zOffset, zOffset);

    pawn->GetTransform()->SetPosition({10, 0, 10});
    camera->FollowerRoleImmediately();
    // The camera's own y is put on both sides, so just x and z are tested: both must arrive at
    // once, offset included, with no frame run.
    EXPECT_EQ(At(camera), glm::vec3(10, At(camera).y, 10 - zOffset));

    camera->SetCameraHeight(12.0f);
    EXPECT_EQ(camera->cameraHeight, 12.0f);
    // Changing the height also places the camera right above the pawn again, at z 10 with no
    // offset.
    EXPECT_EQ(At(camera), glm::vec3(10, 12, 10));
}

TEST_F(CameraFollowerTest, APawnThatGoesAwayLeavesTheCameraWhereItIs) {
    CameraFollower* camera = MakeCamera(20.0f);
    Engine::RunFrames(3);
    EXPECT_EQ(At(camera), glm::vec3(4, 20, -2));

    GameObject* pawn = GameObject::Create("Pawn");
    camera->SetPlayerTransform(pawn);
    engine::Object::Destroy(pawn);
    Engine::RunFrames(2);
    // The position is taken two frames after the pawn was destroyed, and from then on nothing may
    // move the camera, not even the immediate follow below.
    const glm::vec3 left = At(camera);
    Engine::RunFrames(10);
    EXPECT_EQ(At(camera), left);
    camera->FollowerRoleImmediately();
    EXPECT_EQ(At(camera), left);
}

TEST_F(CameraFollowerTest, AShakeSwingsAboutTheRestPositionAndDiesAway) {
    GameObject* object = GameObject::Create("Shaken");
    object->GetTransform()->SetLocalPosition({1, 2, 3});
    auto* shake = object->AddComponent<ShakeCamera>();
    Engine::RunFrames(5);
    EXPECT_EQ(object->GetTransform()->LocalPosition(), glm::vec3(1, 2, 3));

    shake->Shake({0, 1, 0});
    // The force is stored with its sign reversed.
    EXPECT_EQ(shake->forcePower, glm::vec3(0, -1, 0));
    Engine::RunFrames(1);
    // One frame at 60 a second loses 5/60 of the amplitude.
    EXPECT_NEAR(shake->forcePower.y, -(1.0f - 5.0f / 60.0f), 1e-5f);
    // The swing depends on the engine's running time, so the test reads the same clock to work out
    // the expected height.
    const float t = static_cast<float>(engine::Time::SinceStartPrecise());
    EXPECT_NEAR(object->GetTransform()->LocalPosition().y, 2.0f + std::cos(t * 80.0f) * shake->forcePower.y, 1e-4f);
    EXPECT_EQ(object->GetTransform()->LocalPosition().x, 1.0f);

    // At 60 frames a second this is 180 frames, each keeping 11/12 of the amplitude, which leaves
    // about 0.00000016 of it.
    Engine::RunFor(3.0);
    EXPECT_LT(std::abs(shake->forcePower.y), 1e-6f);
    EXPECT_NEAR(object->GetTransform()->LocalPosition().y, 2.0f, 1e-5f);
}

} // namespace

} // namespace rb::test
