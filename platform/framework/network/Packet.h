#pragma once

namespace rb::framework {

// One unit a network channel sends or delivers; what it holds is the channel helper's business.
class Packet {
public:
    virtual ~Packet() = default;
    // The id the channel uses to pick the handler registered for it.
    virtual int GetId() const = 0;
    virtual void Clear() = 0;
};

} // namespace rb::framework
