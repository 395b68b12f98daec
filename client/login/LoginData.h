#pragma once

#include <cstdint>
#include <string>

namespace rb {

// What the HTTP login answered.
class LoginData {
public:
    std::uint64_t UID = 0;
    std::string Token;
    // IPv4-address:port of the gateway.
    std::string LobbyAddr;
};

} // namespace rb
