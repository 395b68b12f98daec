/*
 * Small helpers for vectors and for emptying a transform.
 */
#include "shell/Extend.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace rb {

glm::vec3 Extend::Mul(const glm::vec3& a, const glm::vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

void Extend::DestroyChilds(engine::Transform* t, const engine::GameObject* excludeObj) {
    if (t == nullptr) {
        return;
    }
    // Counting upwards skips no child, because destruction waits for the end of the frame. A null
    // excludeObj spares none.
    for (int i = 0; i < t->ChildCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->GetGameObject();
        if (child != excludeObj) {
            engine::Object::Destroy(child);
        }
    }
}

} // namespace rb
