#pragma once

#include <cstdint>
#include <google/protobuf/message.h>
#include <optional>
#include <string>

namespace rb::server {

// What the doors (the login service and the gateway) ask of the game behind them: the game state in the
// process of the one-process server, the cluster's game processes over NATS in a cluster's gateway. Called
// under the game mutex, on the gateway's game thread or the login service's; GameState says what each does.
class IGame {
public:
    virtual ~IGame() = default;

    virtual std::optional<uint64_t> RegisterUser(const std::string& userKey) = 0;
    virtual bool HasPlayer(uint64_t playerId) = 0;
    virtual uint64_t Connect(uint64_t playerId, uint32_t source) = 0;
    virtual void Disconnect(uint64_t playerId) = 0;
    virtual bool Handle(uint64_t playerId, uint16_t id, const google::protobuf::Message& msg) = 0;
    virtual void Tick() = 0;
    virtual void HoldCommits() = 0;
    virtual bool Commit() = 0;
    virtual void Upkeep() = 0;
};

} // namespace rb::server
