#pragma once

#include "engine/Behaviour.h"
#include "engine/physics/Ray.h"

#include <glm/vec3.hpp>

namespace rb::engine {

// A box in the object's local space (centre and size, scaled by the transform) for hit tests.
class BoxCollider : public Behaviour {
public:
    glm::vec3 Center() const { return m_Center; }
    void SetCenter(const glm::vec3& center) { m_Center = center; }
    glm::vec3 Size() const { return m_Size; }
    void SetSize(const glm::vec3& size) { m_Size = size; }
    bool IsTrigger() const { return m_bIsTrigger; }
    void SetIsTrigger(bool trigger) { m_bIsTrigger = trigger; }

    // The world distance along the ray to where it enters the box, within `maxDistance`; false on a miss.
    bool Raycast(const Ray& ray, float maxDistance, float& distance) const;
    // The nearest enabled collider on an active object the ray hits.
    static BoxCollider* RaycastAll(const Ray& ray, float maxDistance, float* distance = nullptr);

private:
    friend void RegisterPhysicsComponents();
    glm::vec3 m_Center{0.0f};
    glm::vec3 m_Size{1.0f};
    bool m_bIsTrigger = false;
};

} // namespace rb::engine
