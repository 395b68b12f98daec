/*
 * Keeps two maps that mirror each other, local to server id and server to local id, so that
 * lookups work in both directions. GetNewID with a server id fills both, and RemoveID takes an
 * entry out of both. HideEntity combines the steps for a leaving entity: find the local id, hide
 * the entity, then unmap it.
 */
#include "world/EntityIDMap.h"

#include "framework/entity/EntityComponent.h"

namespace rb {

void EntityIDMap::Init() {
    autoID = 0;
    idCSMap = {};
    idSCMap = {};
}

void EntityIDMap::Clear() {
    autoID = 0;
    idCSMap.clear();
    idSCMap.clear();
}

std::int32_t EntityIDMap::GetNewID(std::uint64_t srvID) {
    ++autoID;
    idCSMap[autoID] = srvID;
    idSCMap[srvID] = autoID;
    return autoID;
}

std::int32_t EntityIDMap::GetNewID() {
    return ++autoID;
}

void EntityIDMap::RemoveID(std::int32_t entityID) {
    const auto it = idCSMap.find(entityID);
    if (it == idCSMap.end()) {
        return;
    }
    // The server id is read through the iterator here, before the next erase invalidates it.
    idSCMap.erase(it->second);
    idCSMap.erase(it);
}

std::uint64_t EntityIDMap::GetID(std::int32_t id) {
    // find is used rather than operator[], which would insert an entry for every unknown id that
    // is asked about.
    const auto it = idCSMap.find(id);
    return it == idCSMap.end() ? 0 : it->second;
}

std::int32_t EntityIDMap::GetID(std::uint64_t id) {
    const auto it = idSCMap.find(id);
    return it == idSCMap.end() ? 0 : it->second;
}

framework::Entity* EntityIDMap::GetEntity(const framework::EntityComponent* entityComp, std::uint64_t id) {
    const auto it = idSCMap.find(id);
    if (it == idSCMap.end() || entityComp == nullptr) {
        return nullptr;
    }
    return entityComp->GetEntity(it->second);
}

void EntityIDMap::HideEntity(framework::EntityComponent* entityComp, std::uint64_t id) {
    const auto it = idSCMap.find(id);
    if (it == idSCMap.end()) {
        return;
    }
    const std::int32_t local = it->second;
    // Without a component there is nothing to hide, but the mapping is still removed below.
    if (entityComp != nullptr) {
        entityComp->HideEntity(local);
    }
    RemoveID(local);
}

} // namespace rb
