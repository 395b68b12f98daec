#pragma once

#include <cstdint>
#include <string>

namespace rb::server {

// Faults a developer asks the server to commit, to see what the client makes of them. All off by default;
// when off, the gateway and the login service behave as if this did not exist.
struct FaultSettings {
    int64_t DelayMs = 0;     // every frame the gateway sends is held this long first
    std::string DropMessage; // schema name, e.g. "ThrowDiceResp": the connection drops at its DropAt-th occurrence
    uint32_t DropAt = 1;
    std::string CutMessage; // a message the gateway sends: at its CutAt-th occurrence, part of it, then a close
    uint32_t CutAt = 1;
    int LoginStatus = 0; // the HTTP status every login request is answered with
};

// The settings resolved to message ids, and the decision for each frame of one connection.
class FaultInjection {
public:
    enum class Action { Pass, Drop, Cut };

    // What one connection has seen of the named messages.
    struct Counts {
        uint32_t Drop = 0;
        uint32_t Cut = 0;
    };

    // False, with the reason, for a name the schema lacks or a status that is not an HTTP status.
    bool Configure(const FaultSettings& settings, std::string& error);

    int64_t DelayMs() const { return m_DelayMs; }
    int LoginStatus() const { return m_LoginStatus; }
    // A frame the connection is about to send, or has just received (which is never cut).
    Action OnSend(uint16_t id, Counts& counts) const;
    Action OnReceive(uint16_t id, Counts& counts) const;
    // The part of a frame written before the close: half of it, so the header or the body stops short.
    static size_t CutLength(size_t frameLength) { return frameLength / 2; }

private:
    int64_t m_DelayMs = 0;
    uint16_t m_DropId = 0; // 0: off; no message has id 0
    uint32_t m_DropAt = 1;
    uint16_t m_CutId = 0;
    uint32_t m_CutAt = 1;
    int m_LoginStatus = 0;
};

} // namespace rb::server
