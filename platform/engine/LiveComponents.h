#pragma once

#include "engine/GameObject.h"
#include "engine/World.h"

#include <vector>

namespace rb::engine {

// Every enabled component of type T on an active object of the live scenes, in creation order of the
// objects. Walked on demand, so no component has to keep itself on a list.
template <class T>
std::vector<T*> LiveComponents() {
    std::vector<T*> found;
    for (const auto& object : World::Get().Objects()) {
        if (!World::Runnable(*object)) {
            continue;
        }
        for (T* component : object->template GetComponents<T>()) {
            if (component->IsActiveAndEnabled() && !component->IsDestroying()) {
                found.push_back(component);
            }
        }
    }
    return found;
}

} // namespace rb::engine
