/*
 * Casts rays against boxes that may be rotated and scaled: Raycast tests one collider in its local
 * space, and RaycastAll repeats that over the live colliders, shortening the range to the best hit
 * so far. The trigger flag plays no part in either.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/LiveComponents.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rb::engine {

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, float& distance) const {
    // Slab test in the box's local space, where it is axis aligned; distances go back through the matrix.
    const Transform* transform = GetTransform();
    const glm::vec3 origin = transform->InverseTransformPoint(ray.Origin);
    const glm::vec3 through = transform->InverseTransformPoint(ray.Origin + ray.Direction);
    // Left unnormalised on purpose: at a uniform scale of 2 its length is 0.5, so a local gap of 1
    // gives t = 2, the world distance.
    const glm::vec3 direction = through - origin;
    const glm::vec3 low = m_Center - m_Size * 0.5f;
    const glm::vec3 high = m_Center + m_Size * 0.5f;
    // Starting at 0 rules out boxes behind the origin and gives distance 0 when the ray starts
    // inside.
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, so it can hit only if it
        // already starts between them; dividing would give infinities or NaN.
        if (std::abs(direction[axis]) < 1e-12f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (low[axis] - origin[axis]) / direction[axis];
        float t1 = (high[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    // One unit of `direction` in local space is one world unit along the ray.
    if (enter > maxDistance) {
        return false;
    }
    distance = enter;
    return true;
}

BoxCollider* BoxCollider::RaycastAll(const Ray& ray, float maxDistance, float* distance) {
    BoxCollider* nearest = nullptr;
    float best = maxDistance;
    for (BoxCollider* collider : LiveComponents<BoxCollider>()) {
        float hit = 0.0f;
        // The strict comparison keeps the earlier collider on a tie, while the null test still
        // accepts a first hit at exactly maxDistance.
        if (collider->Raycast(ray, best, hit) && (nearest == nullptr || hit < best)) {
            nearest = collider;
            best = hit;
        }
    }
    if (nearest != nullptr && distance != nullptr) {
        *distance = best;
    }
    return nearest;
}

} // namespace rb::engine
