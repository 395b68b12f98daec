#pragma once

#include <glm/vec3.hpp>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace rb::engine {
class GameObject;
class Transform;
} // namespace rb::engine

namespace rb {

// The game camera: looks down on the board at a fixed pitch and glides after the local player's pawn.
class CameraFollower : public engine::Behaviour {
public:
    // tan 25 degrees: a camera pitched 65 degrees down looks at the point this far ahead of it per unit of
    // height.
    static constexpr float kLookAheadPerHeight = 0.46630767f;
    static constexpr float kPitch = 65.0f;
    // Smoothing time in frames (about a quarter second at 60 frames per second).
    static constexpr float kSmoothFrames = 15.0f;

    engine::Ref<engine::Transform> playerTransform;
    glm::vec3 curVelocity{0.0f};
    float zOffset = 0.0f;
    float cameraHeight = 30.0f;

    void SetPlayerTransform(engine::GameObject* obj);
    void SetCameraHeight(float val);
    void FollowerRoleImmediately();

    void Awake() override;
    // After the pawn has walked this frame, so the camera does not trail by a frame.
    void LateUpdate() override;

private:
    // (pawn x, cameraHeight, pawn z): straight above the pawn.
    void JumpOverPawn();
};

} // namespace rb
