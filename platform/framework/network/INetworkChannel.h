#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/network/IPacketHandler.h"
#include "framework/network/Packet.h"

namespace rb::framework {

// A named TCP channel as its helper and its users see it.
class INetworkChannel {
public:
    virtual ~INetworkChannel() = default;
    virtual const std::string& Name() const = 0;
    virtual bool Connected() const = 0;
    // IPv4 literal and port; returns at once, the outcome arrives as a connected or error event.
    virtual void Connect(const std::string& ipAddress, int port, std::any userData = {}) = 0;
    // Queues the packet; it is serialised through the helper and written during the main thread's update.
    virtual void Send(std::shared_ptr<Packet> packet) = 0;
    virtual void RegisterHandler(std::shared_ptr<IPacketHandler> handler) = 0;
    virtual void Close() = 0;
    // Seconds of real time between heartbeats; 30 unless changed.
    virtual float HeartBeatInterval() const = 0;
    virtual void SetHeartBeatInterval(float seconds) = 0;
};

} // namespace rb::framework
