#pragma once

#include <glm/vec3.hpp>

namespace rb::engine {
class GameObject;
class Transform;
} // namespace rb::engine

namespace rb {

class Extend {
public:
    // Component-wise product.
    static glm::vec3 Mul(const glm::vec3& a, const glm::vec3& b);
    // Destroys every child object of t except excludeObj (at the end of the frame, like any destruction).
    static void DestroyChilds(engine::Transform* t, const engine::GameObject* excludeObj);
};

} // namespace rb
