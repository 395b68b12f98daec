#include "server/cluster/RemoteGame.h"

#include "server/cluster/ClusterSubjects.h"
#include "server/gateway/Gateway.h"

#include <charconv>
#include <spdlog/spdlog.h>

namespace rb::server {

namespace {
constexpr int64_t kRegisterTimeoutMs = 2000;
} // namespace

RemoteGame::RemoteGame(const ServerSettings& settings, NatsLink& nats)
    : m_Settings(settings), m_Nats(nats), m_Population(static_cast<size_t>(std::max(1, settings.ClusterNodes))),
      m_SeenAt(m_Population.size()) {
    for (size_t i = 0; i < m_Population.size(); ++i) {
        m_Out.emplace_back(0);
    }
}

bool RemoteGame::Start(Gateway& gateway, std::string& error) {
    m_Gateway = &gateway;
    return m_Nats.Subscribe(
               ClusterSubjects::kGateway, [this](std::string_view data, const std::string&) { OnFrames(data); },
               error) &&
           m_Nats.Subscribe(
               ClusterSubjects::kAlive,
               [this](std::string_view data, const std::string&) {
                   uint32_t node = 0;
                   const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), node);
                   std::lock_guard lock(m_AliveMutex);
                   if (ec == std::errc() && node < m_SeenAt.size()) {
                       m_SeenAt[node] = Clock::now();
                   }
               },
               error);
}

bool RemoteGame::Alive(uint32_t node, Clock::time_point now) const {
    std::lock_guard lock(m_AliveMutex);
    return m_SeenAt[node] != Clock::time_point{} &&
           now - m_SeenAt[node] <= std::chrono::milliseconds(m_Settings.NodeSilenceMs);
}

std::optional<uint64_t> RemoteGame::RegisterUser(const std::string& userKey) {
    // Stored by the process that answers before it answers; "" when it could not be.
    const auto reply = m_Nats.Request(ClusterSubjects::kRegister, userKey, kRegisterTimeoutMs);
    uint64_t id = 0;
    if (!reply || reply->empty() ||
        std::from_chars(reply->data(), reply->data() + reply->size(), id).ec != std::errc()) {
        return std::nullopt;
    }
    return id;
}

uint32_t RemoteGame::Place(uint64_t playerId) {
    const auto now = Clock::now();
    if (auto last = m_Last.find(playerId); last != m_Last.end() && Alive(last->second, now)) {
        return last->second;
    }
    uint32_t best = 0;
    bool found = false;
    for (uint32_t n = 0; n < m_Population.size(); ++n) {
        if (Alive(n, now) && (!found || m_Population[n] < m_Population[best])) {
            best = n;
            found = true;
        }
    }
    return best; // with none alive, the first: its connection goes when the next tick finds it silent
}

uint64_t RemoteGame::Connect(uint64_t playerId, uint32_t source) {
    Disconnect(playerId);
    const uint32_t node = Place(playerId);
    m_Route[playerId] = node;
    m_Last[playerId] = node;
    ++m_Population[node];
    m_Out[node].AddConnect(playerId, source);
    return 0; // the game process answers with the entity id itself
}

void RemoteGame::Disconnect(uint64_t playerId) {
    auto it = m_Route.find(playerId);
    if (it == m_Route.end()) {
        return;
    }
    m_Out[it->second].AddDisconnect(playerId);
    --m_Population[it->second];
    m_Route.erase(it);
}

bool RemoteGame::Handle(uint64_t playerId, uint16_t id, const google::protobuf::Message& msg) {
    auto it = m_Route.find(playerId);
    if (it == m_Route.end()) {
        return false;
    }
    m_Out[it->second].AddRequest(playerId, id, msg.SerializeAsString());
    return true;
}

void RemoteGame::Tick() {
    const auto now = Clock::now();
    std::vector<uint64_t> dropped;
    for (const auto& [pid, node] : m_Route) {
        if (!Alive(node, now)) {
            dropped.push_back(pid);
        }
    }
    for (uint64_t pid : dropped) {
        const uint32_t node = m_Route[pid];
        spdlog::warn("gateway: game process {} is silent; player {} is dropped to log in again", node, pid);
        --m_Population[node];
        m_Route.erase(pid);
        m_Gateway->Drop(pid);
    }
}

bool RemoteGame::Commit() {
    for (uint32_t n = 0; n < m_Out.size(); ++n) {
        if (!m_Out[n].Empty()) {
            m_Nats.Publish(ClusterSubjects::Node(n), m_Out[n].Data());
            m_Out[n].Clear();
        }
    }
    return true;
}

void RemoteGame::OnFrames(std::string_view data) {
    // Decoded on the game thread, where the routes are; the bytes are copied once for it.
    m_Gateway->RunOnGame([this, bytes = std::string(data)] {
        uint32_t sender = 0;
        std::unordered_map<const char*, Frame::Bytes> frames; // a broadcast's bytes, shared again
        const bool whole = RouteBatch::Read(bytes, sender, [&](const RouteBatch::Record& r) {
            auto it = m_Route.find(r.Player);
            // A frame of a process the player has left (a late one) is not the player's any more.
            if (r.Type != RouteBatch::Deliver || it == m_Route.end() || it->second != sender) {
                return;
            }
            Frame::Bytes& frame = frames[r.Bytes.data()];
            if (!frame) {
                frame = std::make_shared<const std::string>(r.Bytes);
            }
            m_Gateway->Deliver(r.Player, frame);
        });
        if (!whole) {
            spdlog::warn("gateway: frames from game process {} do not read to their end", sender);
        }
    });
}

} // namespace rb::server
