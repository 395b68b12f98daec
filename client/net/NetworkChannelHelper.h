#pragma once

#include <any>
#include <istream>
#include <memory>
#include <ostream>

#include "framework/network/INetworkChannel.h"
#include "framework/network/INetworkChannelHelper.h"
#include "net/ProtoPacket.h"

namespace rb {

// Everything that knows the bytes of the gateway frame (both directions, little-endian):
//   offset 0, 3 bytes: length = 2 + body size (the bytes after this 4-byte head)
//   offset 3, 1 byte:  flag, written as 0 and ignored when read
//   offset 4, 2 bytes: message id (ECmd)
//   offset 6:          body, the protobuf encoding of the type registered for the id; may be empty
class NetworkChannelHelper : public framework::INetworkChannelHelper {
public:
    static constexpr int kPacketHeaderLength = 4;
    static constexpr int msgIDSize = 2;
    static constexpr int packetSizeBit = 3;
    static constexpr int kMaxPacketLength = 0xFFFFFF;

    int PacketHeaderLength() const override { return kPacketHeaderLength; }
    void Initialize(framework::INetworkChannel* networkChannel) override;
    void Shutdown() override;
    void PrepareForConnecting() override;
    bool SendHeartBeat() override;
    bool Serialize(std::shared_ptr<framework::Packet> packet, std::ostream& destination) override;
    std::shared_ptr<framework::IPacketHeader> DeserializePacketHeader(std::istream& source,
                                                                      std::any& customErrorData) override;
    std::shared_ptr<framework::Packet> DeserializePacket(const framework::IPacketHeader& header, std::istream& source,
                                                         std::any& customErrorData) override;

private:
    framework::INetworkChannel* m_NetworkChannel = nullptr;
};

} // namespace rb
