#include "net/ProtoPacketHandler.h"

#include <stdexcept>
#include <string>

#include "net/NetworkChannelHelper.h"

namespace rb {

void ProtoPacketHandler::Handle(const void*, std::shared_ptr<framework::Packet> packet) {
    const auto protoPacket = std::dynamic_pointer_cast<ProtoPacket>(packet);
    if (protoPacket == nullptr) {
        throw std::invalid_argument("ProtoPacketHandler " + std::to_string(Id) + ": packet is not a ProtoPacket");
    }
    networkChannelHelper->OnMessage(*protoPacket);
}

} // namespace rb
