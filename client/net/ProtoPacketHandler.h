#pragma once

#include <memory>

#include "framework/network/IPacketHandler.h"

namespace rb {

class NetworkChannelHelper;

// The channel's handler for one registered message id: hands each decoded packet to the helper's OnMessage.
class ProtoPacketHandler : public framework::IPacketHandler {
public:
    explicit ProtoPacketHandler(NetworkChannelHelper* helper) : networkChannelHelper(helper) {}

    int GetId() const override { return Id; }
    void Handle(const void* sender, std::shared_ptr<framework::Packet> packet) override;

    int Id = 0;
    NetworkChannelHelper* networkChannelHelper;
};

} // namespace rb
