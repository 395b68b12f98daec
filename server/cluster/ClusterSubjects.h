#pragma once

#include <cstdint>
#include <string>

namespace rb::server {

// The NATS subjects of a cluster. One gateway; game processes by their index in the shard map.
struct ClusterSubjects {
    static constexpr const char* kGateway = "rb.gateway";   // frames for players, from each game process
    static constexpr const char* kShared = "rb.shared";     // a round's shared changes, to every game process
    static constexpr const char* kRegister = "rb.register"; // a user key to a player id, one game process answers
    static constexpr const char* kAlive = "rb.alive";       // a game process's index, every GameNode::kAliveMs
    // The gateway's batches for one game process.
    static std::string Node(uint32_t index) { return "rb.node." + std::to_string(index); }
};

} // namespace rb::server
