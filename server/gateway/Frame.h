#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

#include "Wire.h"

namespace rb::server {

// A message as a gateway frame (Wire.h) and back.
struct Frame {
    using Bytes = std::shared_ptr<const std::string>;

    // One encoding, shared by every receiver of a broadcast.
    static Bytes Encode(uint16_t id, const google::protobuf::Message& msg);

    // An empty message of the type registered for the id in the schema, or none for an id the schema lacks.
    static std::unique_ptr<google::protobuf::Message> NewMessage(uint16_t id);
    // The message of a frame body, or none when the id is unknown or the body does not parse.
    static std::unique_ptr<google::protobuf::Message> Decode(uint16_t id, std::string_view body);
};

} // namespace rb::server
