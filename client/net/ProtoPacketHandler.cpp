#include "net/ProtoPacketHandler.h"

#include <string>

#include "engine/Log.h"
#include "net/NetworkChannelHelper.h"

namespace rb {

void ProtoPacketHandler::Handle(const void*, std::shared_ptr<framework::Packet> packet) {
    const auto protoPacket = std::dynamic_pointer_cast<ProtoPacket>(packet);
    // Handlers run inside the frame loop, so a wrong packet is logged rather than thrown through it.
    if (protoPacket == nullptr) {
        engine::Log::Error("ProtoPacketHandler " + std::to_string(Id) + ": packet is not a ProtoPacket");
        return;
    }
    networkChannelHelper->OnMessage(*protoPacket);
}

} // namespace rb
