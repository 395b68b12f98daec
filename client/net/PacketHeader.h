#pragma once

#include "framework/network/IPacketHeader.h"

namespace rb {

// The 4-byte head of a gateway frame: a 24-bit length (the bytes after the head) and a flag byte with no meaning.
class PacketHeader : public framework::IPacketHeader {
public:
    PacketHeader(int packetLength, int flag) : PacketLength(packetLength), Flag(flag) {}
    int GetPacketLength() const override { return PacketLength; }

    int PacketLength = 0;
    int Flag = 0;
};

} // namespace rb
