#pragma once

#include <memory>

#include "framework/network/Packet.h"

namespace rb::framework {

// Receives, on the main thread, every decoded packet whose id equals GetId().
class IPacketHandler {
public:
    virtual ~IPacketHandler() = default;
    virtual int GetId() const = 0;
    virtual void Handle(const void* sender, std::shared_ptr<Packet> packet) = 0;
};

} // namespace rb::framework
