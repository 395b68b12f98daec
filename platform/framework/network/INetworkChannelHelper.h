#pragma once

#include <any>
#include <memory>
#include <ostream>

#include "framework/network/ByteStream.h"
#include "framework/network/IPacketHeader.h"
#include "framework/network/Packet.h"

namespace rb::framework {

class INetworkChannel;

// Everything that knows the bytes on the wire. The channel does the socket work and calls these:
// Initialize during the channel's creation, Shutdown when the channel is destroyed; Serialize, SendHeartBeat on
// the main thread; DeserializePacketHeader and DeserializePacket on the channel's receive thread.
class INetworkChannelHelper {
public:
    virtual ~INetworkChannelHelper() = default;

    // Bytes the channel reads before asking for the header.
    virtual int PacketHeaderLength() const = 0;
    virtual void Initialize(INetworkChannel* networkChannel) = 0;
    virtual void Shutdown() = 0;
    virtual void PrepareForConnecting() = 0;
    virtual bool SendHeartBeat() = 0;
    virtual bool Serialize(std::shared_ptr<Packet> packet, std::ostream& destination) = 0;
    // source holds exactly PacketHeaderLength() bytes.
    virtual std::shared_ptr<IPacketHeader> DeserializePacketHeader(ByteStream& source, std::any& customErrorData) = 0;
    // source holds exactly header.GetPacketLength() bytes. A null result with customErrorData set raises the
    // custom-error event and the channel goes on with the next frame; an exception raises the error event and
    // closes the channel.
    virtual std::shared_ptr<Packet> DeserializePacket(const IPacketHeader& header, ByteStream& source,
                                                      std::any& customErrorData) = 0;
    // Receive thread: the packets decoded since the last call have gone to the main thread. A helper that makes
    // the packets of one batch together (in one block of memory, say) begins the next batch here.
    virtual void PacketsHandedOver() {}
};

} // namespace rb::framework
