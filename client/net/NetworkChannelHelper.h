#pragma once

#include <google/protobuf/arena.h>

#include <any>
#include <cstddef>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "Wire.h"
#include "framework/network/INetworkChannel.h"
#include "framework/network/INetworkChannelHelper.h"
#include "net/PacketHeader.h"
#include "net/ProtoPacket.h"

namespace rb::framework {
class EventComponent;
class GameEventArgs;
} // namespace rb::framework

namespace rb {

// The channel's side of the gateway frame (Wire.h): packets to frames and frames to packets.
class NetworkChannelHelper : public framework::INetworkChannelHelper {
public:
    static constexpr int kPacketHeaderLength = Wire::HeadLength;
    static constexpr int msgIDSize = Wire::IdLength;
    static constexpr int packetSizeBit = Wire::LengthBytes;

    // Takes the event component of GameEntry.
    NetworkChannelHelper();

    int PacketHeaderLength() const override { return kPacketHeaderLength; }
    void Initialize(framework::INetworkChannel* networkChannel) override;
    void Shutdown() override;
    void PrepareForConnecting() override;
    bool SendHeartBeat() override;
    bool Serialize(std::shared_ptr<framework::Packet> packet, std::ostream& destination) override;
    std::shared_ptr<framework::IPacketHeader> DeserializePacketHeader(framework::ByteStream& source,
                                                                      std::any& customErrorData) override;
    std::shared_ptr<framework::Packet> DeserializePacket(const framework::IPacketHeader& header,
                                                         framework::ByteStream& source,
                                                         std::any& customErrorData) override;
    void PacketsHandedOver() override;

    // Fires the packet's message as a queued event whose id is the message id.
    void OnMessage(const ProtoPacket& packet);

private:
    void OnNetworkConnected(const void* sender, const framework::GameEventArgs& e);
    void OnNetworkClosed(const void* sender, const framework::GameEventArgs& e);
    void OnNetworkError(const void* sender, const framework::GameEventArgs& e);
    void OnNetworkCustomError(const void* sender, const framework::GameEventArgs& e);
    // Raises the client event ConnectionLost (the UI tells the player; nothing reconnects).
    void RaiseConnectionLost();

    framework::INetworkChannel* m_NetworkChannel = nullptr;
    framework::EventComponent* m_EventManager = nullptr;
    // Event id -> handle of the channel-event handlers subscribed by Initialize.
    std::vector<std::pair<int, int>> m_Subscriptions;
    // Receive thread: where the messages of the batch not yet handed to the main thread are made. The arena is
    // freed once the last of its messages is dropped, so the main thread frees none of the many blocks the receive
    // thread allocated for each message, which took the receive thread's heap lock for every one.
    std::shared_ptr<google::protobuf::Arena> m_BatchArena;
    // Receive thread: the header handed out last, filled again for the next frame once nobody else holds it.
    std::shared_ptr<PacketHeader> m_Header;
    std::size_t m_BatchBytes = 0;
};

} // namespace rb
