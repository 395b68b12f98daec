#pragma once

#include <cstdint>
#include <map>

namespace rb::framework {
class Entity;
class EntityComponent;
} // namespace rb::framework

namespace rb {

// The process-wide map between the server's 64-bit entity ids and the entity manager's 32-bit local ids, and
// the allocator of local ids: 1, 2, 3, ... never reused until Clear; 0 is no id. A server id mapped again
// points at its newest local id; the older local id keeps its own entry until it is removed or cleared.
class EntityIDMap {
public:
    static void Init();
    static void Clear();
    // A new local id mapped to the server id.
    static std::int32_t GetNewID(std::uint64_t srvID);
    // A new local id with no server id.
    static std::int32_t GetNewID();
    static void RemoveID(std::int32_t entityID);
    // The server id of a local id, or 0.
    static std::uint64_t GetID(std::int32_t id);
    // The local id of a server id, or 0.
    static std::int32_t GetID(std::uint64_t id);
    // The shown entity of a server id; null when unmapped, still loading or hidden.
    static framework::Entity* GetEntity(const framework::EntityComponent* entityComp, std::uint64_t id);
    // Hides (or cancels the load of) the entity of a mapped server id and unmaps it.
    static void HideEntity(framework::EntityComponent* entityComp, std::uint64_t id);

private:
    inline static std::map<std::int32_t, std::uint64_t> idCSMap;
    inline static std::map<std::uint64_t, std::int32_t> idSCMap;
    inline static std::int32_t autoID = 0;
};

} // namespace rb
