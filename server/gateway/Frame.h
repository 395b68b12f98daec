#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

namespace rb::server {

// The gateway frame, both directions (all little-endian):
//   bytes 0-2  length = 2 + body size (24 bits)    byte 3  flag, written 0, ignored when read
//   bytes 4-5  message id (ECmd)                   bytes 6.. body, the protobuf encoding of the message
struct Frame {
    static constexpr size_t HeaderLength = 4;
    static constexpr size_t IdLength = 2;
    static constexpr uint32_t MaxLength = 0xFFFFFF;

    using Bytes = std::shared_ptr<const std::string>;

    // One encoding, shared by every receiver of a broadcast.
    static Bytes Encode(uint16_t id, const google::protobuf::Message& msg);
    static uint32_t ReadLength(const uint8_t* header);
    static uint16_t ReadId(const uint8_t* p);

    // An empty message of the type registered for the id in the schema, or none for an id the schema lacks.
    static std::unique_ptr<google::protobuf::Message> NewMessage(uint16_t id);
    // The message of a frame body, or none when the id is unknown or the body does not parse.
    static std::unique_ptr<google::protobuf::Message> Decode(uint16_t id, std::string_view body);
};

} // namespace rb::server
