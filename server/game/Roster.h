#pragma once

#include "server/game/ServerPlayer.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace rb::server {

// Every player the game knows (online, offline and computer), by database id, user key and name. Entries
// never move, so the other parts of the game keep pointers to them.
class Roster {
public:
    ServerPlayer* Find(uint64_t pid);
    const ServerPlayer* Find(uint64_t pid) const;
    // The player's name; empty for an unnamed or unknown player.
    const std::string& NameOf(uint64_t pid) const;
    // The id of the user key or name; 0 when nobody has it.
    uint64_t ByUserKey(const std::string& key) const;
    uint64_t ByName(const std::string& name) const;

    ServerPlayer& Add(ServerPlayer p);
    void Rename(ServerPlayer& p, const std::string& name);

    std::map<uint64_t, ServerPlayer>& All() { return m_Players; }
    const std::map<uint64_t, ServerPlayer>& All() const { return m_Players; }

private:
    std::map<uint64_t, ServerPlayer> m_Players;
    std::unordered_map<uint64_t, ServerPlayer*> m_ById; // the same entries: Find is on every request's path
    std::unordered_map<std::string, uint64_t> m_ByUserKey;
    std::unordered_map<std::string, uint64_t> m_ByName;
};

} // namespace rb::server
