#include "Wire.h"

namespace rb {

namespace {

void PutLittleEndian(std::uint8_t* at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetLittleEndian(const std::uint8_t* at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

void PutHead(std::uint8_t* at, std::uint32_t length, std::uint16_t id) {
    PutLittleEndian(at, length, Wire::LengthBytes);
    at[Wire::FlagOffset] = 0;
    PutLittleEndian(at + Wire::HeadLength, id, Wire::IdLength);
}

} // namespace

void Wire::WriteHead(void* frame, std::uint16_t id, std::size_t bodySize) {
    PutHead(static_cast<std::uint8_t*>(frame), FrameLength(bodySize), id);
}

void Wire::WriteLength(void* frame, std::uint32_t length) {
    PutLittleEndian(static_cast<std::uint8_t*>(frame), length, LengthBytes);
}

std::string Wire::InnerFrame(std::uint16_t id, std::string_view body) {
    std::string frame(InnerHeadLength + body.size(), '\0');
    PutHead(reinterpret_cast<std::uint8_t*>(frame.data()), static_cast<std::uint32_t>(body.size()), id);
    frame.replace(InnerHeadLength, body.size(), body);
    return frame;
}

std::uint32_t Wire::ReadLength(const void* frame) {
    return GetLittleEndian(static_cast<const std::uint8_t*>(frame), LengthBytes);
}

std::uint16_t Wire::ReadId(const void* idBytes) {
    return static_cast<std::uint16_t>(GetLittleEndian(static_cast<const std::uint8_t*>(idBytes), IdLength));
}

} // namespace rb
