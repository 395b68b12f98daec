/*
 * Owns the TCP channels by name and drives them from the framework's update. Callers get raw
 * pointers, which stay valid until the channel is destroyed. Packet handlers run inside an update
 * and may create or destroy channels, so the update walks a copy of the names, and a channel
 * destroyed meanwhile is parked until the walk ends.
 */
#include "framework/network/NetworkComponent.h"

#include "engine/Log.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/network/TcpNetworkChannel.h"

namespace rb::framework {

NetworkComponent::NetworkComponent() = default;

NetworkComponent::~NetworkComponent() {
    Shutdown();
}

INetworkChannel* NetworkComponent::CreateNetworkChannel(const std::string& name,
                                                        std::shared_ptr<INetworkChannelHelper> helper) {
    if (!helper) {
        engine::Log::Error("Network channel helper is invalid.");
        return nullptr;
    }
    if (HasNetworkChannel(name)) {
        engine::Log::Error("Already exist network channel '" + name + "'.");
        return nullptr;
    }
    // Placed before the helper is initialised, so the helper can already look its channel up by name.
    auto& slot = m_Channels[name];
    slot = std::make_unique<TcpNetworkChannel>(name, std::move(helper), FrameworkRegistry::Get<EventComponent>());
    return slot.get();
}

bool NetworkComponent::HasNetworkChannel(const std::string& name) const {
    return m_Channels.count(name) != 0;
}

INetworkChannel* NetworkComponent::GetNetworkChannel(const std::string& name) const {
    auto found = m_Channels.find(name);
    return found == m_Channels.end() ? nullptr : found->second.get();
}

// Channels come in name order, the order of the map.
std::vector<INetworkChannel*> NetworkComponent::GetAllNetworkChannels() const {
    std::vector<INetworkChannel*> channels;
    for (const auto& [name, channel] : m_Channels) {
        channels.push_back(channel.get());
    }
    return channels;
}

bool NetworkComponent::DestroyNetworkChannel(const std::string& name) {
    auto found = m_Channels.find(name);
    if (found == m_Channels.end()) {
        return false;
    }
    std::unique_ptr<TcpNetworkChannel> channel = std::move(found->second);
    // Shutdown passes the map's own key as name, so name must not be read after this erase.
    m_Channels.erase(found);
    // Outside an update the local pointer frees the channel on return.
    if (m_bUpdating) {
        channel->Retire();
        m_Retired.push_back(std::move(channel));
    }
    return true;
}

void NetworkComponent::FrameworkUpdate(float elapseSeconds, float realElapseSeconds) {
    // A handler may create or destroy channels while packets are dispatched.
    std::vector<std::string> names;
    for (const auto& [name, channel] : m_Channels) {
        names.push_back(name);
    }
    m_bUpdating = true;
    for (const std::string& name : names) {
        // Looked up afresh for each name, since an earlier channel's handler may have destroyed
        // this one. A channel created under a new name during the walk waits for the next update.
        auto found = m_Channels.find(name);
        if (found != m_Channels.end()) {
            found->second->Update(elapseSeconds, realElapseSeconds);
        }
    }
    m_bUpdating = false;
    // No channel's Update is on the stack any more, so the retired ones can be freed.
    m_Retired.clear();
}

void NetworkComponent::Shutdown() {
    // Each pass removes the first entry, so a second call, such as the destructor's after an
    // explicit Shutdown, finds nothing to do.
    while (!m_Channels.empty()) {
        DestroyNetworkChannel(m_Channels.begin()->first);
    }
}

} // namespace rb::framework
