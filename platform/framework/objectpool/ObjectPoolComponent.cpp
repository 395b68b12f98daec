/*
 * Passes release requests and frame updates on to each pool in the map, and holds the logging that
 * the header's CreateObjectPool template calls.
 */
#include "framework/objectpool/ObjectPoolComponent.h"

#include "engine/Log.h"

namespace rb::framework {

int ObjectPoolComponent::ReleaseAllUnused() {
    int released = 0;
    for (auto& [name, pool] : m_Pools) {
        released += pool->ReleaseAllUnused();
    }
    return released;
}

// Idle times grow by real time; the game-time argument is ignored.
void ObjectPoolComponent::FrameworkUpdate(float, float realElapseSeconds) {
    for (auto& [name, pool] : m_Pools) {
        pool->Update(realElapseSeconds);
    }
}

void ObjectPoolComponent::LogTaken(const std::string& name) {
    engine::Log::Error("Object pool '" + name + "' is already exist.");
}

} // namespace rb::framework
