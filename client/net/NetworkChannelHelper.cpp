#include "net/NetworkChannelHelper.h"

#include <fmt/format.h>
#include <google/protobuf/message.h>

#include <stdexcept>
#include <string>

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "engine/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkEvents.h"
#include "net/EventArgs.h"
#include "net/EventDef.h"
#include "net/MsgDef.h"
#include "net/PacketHeader.h"
#include "net/ProtoPacketHandler.h"
#include "shell/GameEntry.h"

namespace rb {

namespace {

// Body bytes after which a batch's arena is left to its messages and a new one begun.
constexpr std::size_t kMaxBatchBytes = 256 * 1024;

} // namespace

NetworkChannelHelper::NetworkChannelHelper() : m_EventManager(GameEntry::Event) {}

void NetworkChannelHelper::Initialize(framework::INetworkChannel* networkChannel) {
    m_NetworkChannel = networkChannel;
    // Complete before the channel connects: the receive thread reads it without a lock.
    MsgDef::Instance().Init();
    for (const auto& [id, type] : MsgDef::Instance().MsgDict) {
        auto handler = std::make_shared<ProtoPacketHandler>(this);
        handler->Id = id;
        m_NetworkChannel->RegisterHandler(std::move(handler));
    }
    if (m_EventManager == nullptr) {
        engine::Log::Error("NetworkChannelHelper: no event component; channel events are not handled");
        return;
    }
    auto subscribe = [this](int id,
                            void (NetworkChannelHelper::*handler)(const void*, const framework::GameEventArgs&)) {
        const auto handle =
            m_EventManager->Subscribe(id, [this, handler](const void* sender, const framework::GameEventArgs& e) {
                (this->*handler)(sender, e);
            });
        m_Subscriptions.emplace_back(id, handle);
    };
    subscribe(framework::NetworkConnectedEventArgs::EventId, &NetworkChannelHelper::OnNetworkConnected);
    subscribe(framework::NetworkClosedEventArgs::EventId, &NetworkChannelHelper::OnNetworkClosed);
    subscribe(framework::NetworkErrorEventArgs::EventId, &NetworkChannelHelper::OnNetworkError);
    subscribe(framework::NetworkCustomErrorEventArgs::EventId, &NetworkChannelHelper::OnNetworkCustomError);
}

void NetworkChannelHelper::Shutdown() {
    if (m_EventManager != nullptr) {
        for (const auto& [id, handle] : m_Subscriptions) {
            m_EventManager->Unsubscribe(id, handle);
        }
    }
    m_Subscriptions.clear();
    m_NetworkChannel = nullptr;
}

void NetworkChannelHelper::PrepareForConnecting() {
    engine::Log::Info("PrepareForConnecting");
}

bool NetworkChannelHelper::SendHeartBeat() {
    if (m_NetworkChannel == nullptr) {
        engine::Log::Error("SendHeartBeat: the helper serves no channel");
        return false;
    }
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
    // A longer body does not fit the 24-bit length; cutting the length would desynchronise the stream.
    if (body.size() > Wire::MaxBodyLength) {
        engine::Log::Error("Serialize: message " + std::to_string(protoPacket->Id) + " of " +
                           std::to_string(body.size()) + " bytes does not fit a frame");
        return false;
    }
    std::string frame(Wire::BodyOffset + body.size(), '\0');
    Wire::WriteHead(frame.data(), static_cast<std::uint16_t>(protoPacket->Id), body.size());
    frame.replace(Wire::BodyOffset, body.size(), body);
    destination.write(frame.data(), static_cast<std::streamsize>(frame.size()));
    return true;
}

std::shared_ptr<framework::IPacketHeader> NetworkChannelHelper::DeserializePacketHeader(framework::ByteStream& source,
                                                                                        std::any& customErrorData) {
    customErrorData.reset();
    const std::string_view head = source.Read(Wire::HeadLength);
    const int length = static_cast<int>(Wire::ReadLength(head.data()));
    const int flag = Wire::ReadFlag(head.data());
    // The channel lets go of a header once its body is decoded, so one object serves frame after frame; a header
    // still held elsewhere is left alone.
    if (m_Header != nullptr && m_Header.use_count() == 1) {
        m_Header->PacketLength = length;
        m_Header->Flag = flag;
    } else {
        m_Header = std::make_shared<PacketHeader>(length, flag);
    }
    return m_Header;
}

std::shared_ptr<framework::Packet> NetworkChannelHelper::DeserializePacket(const framework::IPacketHeader& header,
                                                                           framework::ByteStream& source,
                                                                           std::any& customErrorData) {
    customErrorData.reset();
    try {
        // The gateway never sends such a frame; with no id in it there is nothing to dispatch, so the stream
        // is treated as broken.
        if (header.GetPacketLength() < static_cast<int>(Wire::IdLength)) {
            throw std::runtime_error("frame length " + std::to_string(header.GetPacketLength()) +
                                     " leaves no room for a message id");
        }
        const int id = Wire::ReadId(source.Read(Wire::IdLength).data());
        const google::protobuf::Message* prototype = MsgDef::Instance().GetPrototype(id);
        if (prototype == nullptr) {
            const std::string text = "dont exist cmd " + std::to_string(id);
            customErrorData = text;
            engine::Log::Error(text);
            return nullptr;
        }
        // Parsed in place: the view lasts as long as the channel's receive buffer holds the frame.
        const std::string_view body = source.Read(static_cast<std::size_t>(header.GetPacketLength()) - Wire::IdLength);
        // A channel that never hands a batch over still starts a new arena now and then, so none grows for ever.
        if (m_BatchArena == nullptr || m_BatchBytes > kMaxBatchBytes) {
            m_BatchArena = std::make_shared<google::protobuf::Arena>();
            m_BatchBytes = 0;
        }
        m_BatchBytes += body.size();
        // Owned with the arena: whoever keeps a message keeps the arena of its batch.
        std::shared_ptr<google::protobuf::Message> msg(m_BatchArena, prototype->New(m_BatchArena.get()));
        if (!msg->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
            throw std::runtime_error("message " + std::to_string(id) + " body of " + std::to_string(body.size()) +
                                     " bytes is not a valid " + prototype->GetDescriptor()->name());
        }
        return std::make_shared<ProtoPacket>(id, std::move(msg));
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        throw;
    }
}

void NetworkChannelHelper::PacketsHandedOver() {
    m_BatchArena.reset();
}

void NetworkChannelHelper::OnMessage(const ProtoPacket& packet) {
    if (packet.Id == ptm::Cmd_RPCMsg) {
        const auto* rpc = dynamic_cast<const ptm::RPCMsg*>(packet.Msg.get());
        // The method name is the peer's text.
        engine::Log::Warning("RPC:" + engine::Log::Printable(rpc != nullptr ? rpc->methodname() : std::string()));
    }
    if (m_EventManager == nullptr) {
        engine::Log::Error("OnMessage: no event component; message " + std::to_string(packet.Id) + " lost");
        return;
    }
    m_EventManager->Fire(this, std::make_shared<EventArgs>(packet.Id, packet.Msg));
}

void NetworkChannelHelper::OnNetworkConnected(const void*, const framework::GameEventArgs&) {
    // The login procedure reacts to the connection.
}

void NetworkChannelHelper::OnNetworkClosed(const void*, const framework::GameEventArgs& e) {
    engine::Log::Warning("OnNetworkClosed");
    // The gateway closes on a bad token, a second login, a timeout or its own stop. Nothing reconnects, so a
    // close the client did not ask for leaves it as dead as an error does, and the player must be told.
    const auto* closed = dynamic_cast<const framework::NetworkClosedEventArgs*>(&e);
    if (closed != nullptr && closed->ClosedByPeer) {
        RaiseConnectionLost();
    }
}

void NetworkChannelHelper::OnNetworkError(const void*, const framework::GameEventArgs& e) {
    if (const auto* error = dynamic_cast<const framework::NetworkErrorEventArgs*>(&e)) {
        engine::Log::Error("OnNetworkError: " + error->ErrorMessage);
    }
    RaiseConnectionLost();
}

void NetworkChannelHelper::RaiseConnectionLost() {
    // The box is the UI's to show; the HUD stops waiting for answers that will not come.
    if (m_EventManager != nullptr) {
        m_EventManager->Fire(this, std::make_shared<EventArgs>(Constant::EventDef::ConnectionLost, std::any()));
    }
}

void NetworkChannelHelper::OnNetworkCustomError(const void*, const framework::GameEventArgs& e) {
    std::string data;
    if (const auto* custom = dynamic_cast<const framework::NetworkCustomErrorEventArgs*>(&e)) {
        if (const auto* text = std::any_cast<std::string>(&custom->CustomErrorData)) {
            data = *text;
        } else if (const auto* chars = std::any_cast<const char*>(&custom->CustomErrorData)) {
            data = *chars;
        } else if (custom->CustomErrorData.has_value()) {
            data = custom->CustomErrorData.type().name();
        }
    }
    engine::Log::Error(fmt::format("[OnNetworkCustomError] {}", data));
}

} // namespace rb
