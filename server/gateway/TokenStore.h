#pragma once

#include "server/Clock.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rb::server {

// Gateway tokens issued by the login service: random, single use, short lived, kept only in memory and
// never logged.
class TokenStore {
public:
    TokenStore(const IClock& clock, int64_t lifetimeMs) : m_Clock(clock), m_LifetimeMs(lifetimeMs) {}

    // A new token for the player, replacing any earlier one; empty when no random bytes could be had.
    std::string Issue(uint64_t playerId);
    // True once for the token issued last to this player, within its lifetime.
    bool Consume(uint64_t playerId, const std::string& token);

private:
    struct Entry {
        std::string Token;
        int64_t ExpiryMs = 0;
    };

    const IClock& m_Clock;
    int64_t m_LifetimeMs;
    std::mutex m_Mutex;
    std::unordered_map<uint64_t, Entry> m_Tokens;
};

} // namespace rb::server
