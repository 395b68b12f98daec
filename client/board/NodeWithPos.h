#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace rb {

// One step of a walking path: a node and its stand point (X, 0, Y).
struct NodeWithPos {
    std::int32_t ID = 0;
    glm::vec3 Pos{0.0f};
};

} // namespace rb
