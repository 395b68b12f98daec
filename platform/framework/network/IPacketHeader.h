#pragma once

namespace rb::framework {

// The channel only needs to know how many bytes follow the header.
class IPacketHeader {
public:
    virtual ~IPacketHeader() = default;
    virtual int GetPacketLength() const = 0;
};

} // namespace rb::framework
