#pragma once

#include <glm/vec3.hpp>

namespace rb::engine {

// A half-line in world space; the direction is of unit length.
struct Ray {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f};

    glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

} // namespace rb::engine
