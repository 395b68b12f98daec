/*
 * Hands every object its own lifetime token and forwards destruction and cloning to the World
 * singleton. The cloning entry points differ only in whether they pass a pose or a map from
 * originals to clones.
 */
#include "engine/Object.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace rb::engine {

Object::Object() : m_Life(std::make_shared<const char>('\0')) {}

// Delegating also leaves m_bDestroying false, so a copy of an object marked for deletion starts
// unmarked.
Object::Object(const Object&) : Object() {}

Object::~Object() = default;

void Object::Destroy(Object* object, float delay) {
    World::Get().MarkDestroy(object, delay);
}

GameObject* Object::Instantiate(const GameObject* original, Transform* parent) {
    return World::Get().Instantiate(original, parent, nullptr, nullptr, nullptr);
}

GameObject* Object::Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
    return World::Get().Instantiate(original, parent, &position, &rotation, nullptr);
}

Component* Object::InstantiateComponent(const Component* original, Transform* parent) {
    if (original == nullptr) {
        return nullptr;
    }
    std::unordered_map<const Object*, Object*> map;
    if (World::Get().Instantiate(original->GetGameObject(), parent, nullptr, nullptr, &map) == nullptr) {
        return nullptr;
    }
    // The map was filled while the whole object was cloned, so it leads from the original
    // component to its counterpart.
    auto it = map.find(original);
    return it != map.end() ? static_cast<Component*>(it->second) : nullptr;
}

} // namespace rb::engine
