#pragma once

#include <glm/vec3.hpp>

#include "engine/Behaviour.h"

namespace rb {

// Jolts its object about a rest position and lets the jolt die away.
class ShakeCamera : public engine::Behaviour {
public:
    // Radians per second of the swing.
    static constexpr float kFrequency = 80.0f;
    // Share of the amplitude lost per second (per frame: this times the frame's duration).
    static constexpr float kDecay = 5.0f;

    glm::vec3 positionTemp{0.0f};
    glm::vec3 forcePower{0.0f};

    void Shake(const glm::vec3& power) { forcePower = -power; }

    void Start() override;
    void Update() override;
};

} // namespace rb
