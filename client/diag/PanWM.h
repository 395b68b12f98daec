#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/Behaviour.h"

namespace rb::engine {
class Transform;
}

namespace rb {

// On a camera: leans it toward the pointer by up to `degrees`, with an optional shake.
class PanWM : public engine::Behaviour {
public:
    glm::vec2 degrees{5.0f, 3.0f};
    glm::vec2 shake{5.0f, 3.0f};
    // The share of the half screen the pointer must cross for the full lean; at least 0.1.
    float range = 1.0f;
    float t = 0.0f;
    engine::Transform* mTrans = nullptr;
    glm::quat mStart{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec2 mRot{0.0f, 0.0f};

    inline static float shake_value = 0.0f;
    inline static float shake_speed = 10.0f;

    void Start() override;
    void Update() override;
};

} // namespace rb
