#include "server/gateway/TokenStore.h"

#include <openssl/rand.h>

namespace rb::server {

std::string TokenStore::Issue(uint64_t playerId) {
    unsigned char raw[24];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        return {};
    }
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (unsigned char c : raw) {
        token.push_back(hex[c >> 4]);
        token.push_back(hex[c & 0xF]);
    }
    std::lock_guard lock(m_Mutex);
    m_Tokens[playerId] = {token, m_Clock.NowMs() + m_LifetimeMs};
    return token;
}

bool TokenStore::Consume(uint64_t playerId, const std::string& token) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Tokens.find(playerId);
    if (it == m_Tokens.end()) {
        return false;
    }
    const std::string& want = it->second.Token;
    // Every byte is compared so that timing does not reveal how much of a guess was right.
    unsigned diff = want.size() != token.size() ? 1u : 0u;
    for (size_t i = 0; i < token.size() && i < want.size(); ++i) {
        diff |= static_cast<unsigned char>(token[i]) ^ static_cast<unsigned char>(want[i]);
    }
    const bool ok = diff == 0 && it->second.ExpiryMs > m_Clock.NowMs();
    if (ok) {
        m_Tokens.erase(it);
    }
    return ok;
}

} // namespace rb::server
