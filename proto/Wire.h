#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rb {

// The gateway frame, both directions, every multi-byte field little-endian:
//   offset 0, 3 bytes: length = 2 + body size, the bytes after this 4-byte head (24 bits, so at most 0xFFFFFF)
//   offset 3, 1 byte:  flag, written as 0 and ignored when read
//   offset 4, 2 bytes: message id (ECmd)
//   offset 6:          body, the protobuf encoding of the type registered for the id; may be empty
// A message for the server of the player's cell travels as the content of a SrvMsgTransport, in an inner frame
// with the same six-byte head but whose length counts the body alone, not the id.
// Client and server both read and write these bytes through here and nowhere else.
struct Wire {
    // What a reader takes before it knows how much follows.
    static constexpr std::size_t HeadLength = 4;
    static constexpr std::size_t LengthBytes = 3;
    static constexpr std::size_t FlagOffset = 3;
    static constexpr std::size_t IdLength = 2;
    static constexpr std::size_t BodyOffset = HeadLength + IdLength;
    static constexpr std::uint32_t MaxLength = 0xFFFFFF;
    static constexpr std::size_t MaxBodyLength = MaxLength - IdLength;
    // The inner frame's head is as long as the gateway frame's head and id.
    static constexpr std::size_t InnerHeadLength = BodyOffset;

    // The length field of a gateway frame with a body of that size.
    static constexpr std::uint32_t FrameLength(std::size_t bodySize) {
        return static_cast<std::uint32_t>(bodySize + IdLength);
    }
    // Writes the BodyOffset bytes of a gateway frame's head for a body of at most MaxBodyLength bytes.
    static void WriteHead(void* frame, std::uint16_t id, std::size_t bodySize);
    // Overwrites the length field alone, the flag and id left as they are.
    static void WriteLength(void* frame, std::uint32_t length);
    // A whole inner frame: its head, then the body.
    static std::string InnerFrame(std::uint16_t id, std::string_view body);

    // The length field of the head at frame (LengthBytes bytes).
    static std::uint32_t ReadLength(const void* frame);
    static int ReadFlag(const void* frame) { return static_cast<const std::uint8_t*>(frame)[FlagOffset]; }
    // The message id at idBytes, the IdLength bytes after the head.
    static std::uint16_t ReadId(const void* idBytes);
};

} // namespace rb
