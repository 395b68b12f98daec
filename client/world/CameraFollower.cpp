/*
 * Keeps a camera with a fixed pitch behind and above a followed pawn. Awake sets the height and
 * tilt and derives zOffset from them. SetPlayerTransform and SetCameraHeight move the camera at
 * once through JumpOverPawn, and LateUpdate then glides it towards a point zOffset behind the
 * pawn. While no pawn is set, LateUpdate leaves the camera alone.
 */
#include "world/CameraFollower.h"

#include "engine/GameObject.h"
#include "engine/Maths.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace rb {

void CameraFollower::Awake() {
    engine::Transform* camera = GetTransform();
    glm::vec3 position = camera->Position();
    position.y = cameraHeight;
    camera->SetPosition(position);
    // At a height of 30 this is 30 * 0.46630767, about 13.99 units, which puts the pawn's ground
    // point in the middle of the tilted view.
    zOffset = position.y * kLookAheadPerHeight;
    camera->SetRotation(engine::Maths::Euler(kPitch, 0.0f, 0.0f));
}

void CameraFollower::SetPlayerTransform(engine::GameObject* obj) {
    playerTransform = obj != nullptr ? obj->GetTransform() : nullptr;
    JumpOverPawn();
}

void CameraFollower::SetCameraHeight(float val) {
    cameraHeight = (playerTransform ? playerTransform->Position().y : 0.0f) + val;
    JumpOverPawn();
}

void CameraFollower::JumpOverPawn() {
    engine::Transform* camera = GetTransform();
    if (!playerTransform) {
        // Nothing to stand over yet: only the height changes.
        glm::vec3 position = camera->Position();
        position.y = cameraHeight;
        camera->SetPosition(position);
        return;
    }
    const glm::vec3 pawn = playerTransform->Position();
    camera->SetPosition({pawn.x, cameraHeight, pawn.z});
}

void CameraFollower::FollowerRoleImmediately() {
    if (!playerTransform) {
        return;
    }
    engine::Transform* camera = GetTransform();
    const glm::vec3 pawn = playerTransform->Position();
    // Snaps x and z without the glide but keeps the height the camera has at this moment.
    camera->SetPosition({pawn.x, camera->Position().y, pawn.z - zOffset});
}

void CameraFollower::LateUpdate() {
    if (!playerTransform) {
        return;
    }
    const float deltaTime = engine::Time::DeltaTime();
    if (deltaTime <= 0.0f) {
        return;
    }
    engine::Transform* camera = GetTransform();
    const glm::vec3 pawn = playerTransform->Position();
    const glm::vec3 target{pawn.x, cameraHeight + pawn.y, pawn.z - zOffset};
    // The smoothing time is 15 times the current frame's length, so at 30 frames per second it is
    // 0.5 seconds. curVelocity carries the glide's speed from one frame to the next.
    camera->SetPosition(
        engine::Maths::SmoothDamp(camera->Position(), target, curVelocity, deltaTime * kSmoothFrames, deltaTime));
}

} // namespace rb
