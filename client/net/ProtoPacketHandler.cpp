#include "net/ProtoPacketHandler.h"

#include <string>

#include "engine/Log.h"
#include "net/NetworkChannelHelper.h"

namespace rb {

void ProtoPacketHandler::Handle(const void*, std::shared_ptr<framework::Packet> packet) {
    // A plain cast: a shared one would count the packet up and down again for every message.
    const auto* protoPacket = dynamic_cast<const ProtoPacket*>(packet.get());
    // Handlers run inside the frame loop, so a wrong packet is logged rather than thrown through it.
    if (protoPacket == nullptr) {
        engine::Log::Error("ProtoPacketHandler " + std::to_string(Id) + ": packet is not a ProtoPacket");
        return;
    }
    networkChannelHelper->OnMessage(*protoPacket);
}

} // namespace rb
