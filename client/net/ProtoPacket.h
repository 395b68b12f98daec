#pragma once

#include <google/protobuf/message.h>

#include <memory>

#include "framework/network/Packet.h"

namespace rb {

// One protocol message with its id, in either direction.
class ProtoPacket : public framework::Packet {
public:
    explicit ProtoPacket(int id) : Id(id) {}
    ProtoPacket(int id, std::shared_ptr<google::protobuf::Message> msg) : Id(id), Msg(std::move(msg)) {}

    int GetId() const override { return Id; }
    // Packets are not pooled, so there is nothing to drop.
    void Clear() override {}

    int Id = 0;
    // None for a packet built with the id alone.
    std::shared_ptr<google::protobuf::Message> Msg;
};

} // namespace rb
