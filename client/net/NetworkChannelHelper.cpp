#include "net/NetworkChannelHelper.h"

#include <google/protobuf/message.h>

#include <stdexcept>
#include <string>

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "engine/Log.h"
#include "net/MsgDef.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkEvents.h"
#include "net/EventArgs.h"
#include "net/PacketHeader.h"
#include "net/ProtoPacketHandler.h"
#include "shell/GameEntry.h"
#include "ui/UIMsgBox.h"

namespace rb {

namespace {

std::string ReadExactly(std::istream& source, std::size_t size) {
    std::string bytes(size, '\0');
    source.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(source.gcount()) != size) {
        throw std::runtime_error("frame ended after " + std::to_string(source.gcount()) + " of " +
                                 std::to_string(size) + " bytes");
    }
    return bytes;
}

} // namespace

void NetworkChannelHelper::Initialize(framework::INetworkChannel* networkChannel) {
    m_NetworkChannel = networkChannel;
    MsgDef::Instance().Init();
}

void NetworkChannelHelper::Shutdown() {
    m_NetworkChannel = nullptr;
}

void NetworkChannelHelper::PrepareForConnecting() {
    engine::Log::Info("PrepareForConnecting");
}

bool NetworkChannelHelper::SendHeartBeat() {
    m_NetworkChannel->Send(std::make_shared<ProtoPacket>(ptm::Cmd_HeartBeat, std::make_shared<ptm::HeartBeat>()));
    return true;
}

bool NetworkChannelHelper::Serialize(std::shared_ptr<framework::Packet> packet, std::ostream& destination) {
    const auto protoPacket = std::dynamic_pointer_cast<ProtoPacket>(packet);
    if (protoPacket == nullptr) {
        engine::Log::Error("Serialize: packet " + std::to_string(packet ? packet->GetId() : 0) +
                           " is not a ProtoPacket");
        return false;
    }
    const std::string body = protoPacket->Msg ? protoPacket->Msg->SerializeAsString() : std::string();
    const std::size_t length = body.size() + msgIDSize;
    // A longer body does not fit the 24-bit length; cutting the length would desynchronise the stream.
    if (length > kMaxPacketLength) {
        engine::Log::Error("Serialize: message " + std::to_string(protoPacket->Id) + " of " +
                           std::to_string(body.size()) + " bytes does not fit a frame");
        return false;
    }
    std::string frame(kPacketHeaderLength + msgIDSize + body.size(), '\0');
    for (int i = 0; i < packetSizeBit; ++i) {
        frame[i] = static_cast<char>(length >> (8 * i));
    }
    const auto id = static_cast<std::uint16_t>(protoPacket->Id);
    frame[4] = static_cast<char>(id);
    frame[5] = static_cast<char>(id >> 8);
    frame.replace(kPacketHeaderLength + msgIDSize, body.size(), body);
    destination.write(frame.data(), static_cast<std::streamsize>(frame.size()));
    return true;
}

std::shared_ptr<framework::IPacketHeader> NetworkChannelHelper::DeserializePacketHeader(std::istream& source,
                                                                                        std::any& customErrorData) {
    customErrorData.reset();
    const std::string head = ReadExactly(source, kPacketHeaderLength);
    int length = 0;
    for (int i = 0; i < packetSizeBit; ++i) {
        length |= static_cast<unsigned char>(head[i]) << (8 * i);
    }
    return std::make_shared<PacketHeader>(length, static_cast<unsigned char>(head[3]));
}

std::shared_ptr<framework::Packet> NetworkChannelHelper::DeserializePacket(const framework::IPacketHeader& header,
                                                                           std::istream& source,
                                                                           std::any& customErrorData) {
    customErrorData.reset();
    try {
        // The gateway never sends such a frame; with no id in it there is nothing to dispatch, so the stream
        // is treated as broken.
        if (header.GetPacketLength() < msgIDSize) {
            throw std::runtime_error("frame length " + std::to_string(header.GetPacketLength()) +
                                     " leaves no room for a message id");
        }
        const std::string idBytes = ReadExactly(source, msgIDSize);
        const int id = static_cast<unsigned char>(idBytes[0]) | static_cast<unsigned char>(idBytes[1]) << 8;
        const auto* type = MsgDef::Instance().GetMsgType(id);
        if (type == nullptr) {
            const std::string text = "dont exist cmd " + std::to_string(id);
            customErrorData = text;
            engine::Log::Error(text);
            return nullptr;
        }
        std::shared_ptr<google::protobuf::Message> msg(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
        const std::string body = ReadExactly(source, static_cast<std::size_t>(header.GetPacketLength() - msgIDSize));
        if (!msg->MergeFromString(body)) {
            throw std::runtime_error("message " + std::to_string(id) + " body of " + std::to_string(body.size()) +
                                     " bytes is not a valid " + type->name());
        }
        return std::make_shared<ProtoPacket>(id, std::move(msg));
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        throw;
    }
}

} // namespace rb
