#include "server/game/Roster.h"

#include <utility>

namespace rb::server {

ServerPlayer* Roster::Find(uint64_t pid) {
    auto it = m_ById.find(pid);
    return it == m_ById.end() ? nullptr : it->second;
}

const ServerPlayer* Roster::Find(uint64_t pid) const {
    auto it = m_ById.find(pid);
    return it == m_ById.end() ? nullptr : it->second;
}

const std::string& Roster::NameOf(uint64_t pid) const {
    static const std::string none;
    const ServerPlayer* p = Find(pid);
    return p == nullptr ? none : p->Rec.Name;
}

uint64_t Roster::ByUserKey(const std::string& key) const {
    auto it = m_ByUserKey.find(key);
    return it == m_ByUserKey.end() ? 0 : it->second;
}

uint64_t Roster::ByName(const std::string& name) const {
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? 0 : it->second;
}

ServerPlayer& Roster::Add(ServerPlayer p) {
    const uint64_t id = p.Rec.Id;
    m_ByUserKey[p.Rec.UserKey] = id;
    if (!p.Rec.Name.empty()) {
        m_ByName[p.Rec.Name] = id;
    }
    ServerPlayer& entry = m_Players.insert_or_assign(id, std::move(p)).first->second;
    m_ById[id] = &entry;
    return entry;
}

void Roster::Rename(ServerPlayer& p, const std::string& name) {
    if (!p.Rec.Name.empty()) {
        m_ByName.erase(p.Rec.Name);
    }
    p.Rec.Name = name;
    m_ByName[name] = p.Rec.Id;
}

} // namespace rb::server
