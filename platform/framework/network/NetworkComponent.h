#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/network/INetworkChannel.h"
#include "framework/network/INetworkChannelHelper.h"

namespace rb::framework {

class TcpNetworkChannel;

// Named TCP channels. Channel events go through the registry's event component.
class NetworkComponent : public FrameworkComponent {
public:
    NetworkComponent();
    ~NetworkComponent() override;

    // Null (and logged) when the name is taken or the helper is missing. The helper is initialised with the
    // channel before this returns.
    INetworkChannel* CreateNetworkChannel(const std::string& name, std::shared_ptr<INetworkChannelHelper> helper);
    bool HasNetworkChannel(const std::string& name) const;
    INetworkChannel* GetNetworkChannel(const std::string& name) const;
    std::vector<INetworkChannel*> GetAllNetworkChannels() const;
    int NetworkChannelCount() const { return static_cast<int>(m_Channels.size()); }
    // Closes the channel and shuts its helper down.
    bool DestroyNetworkChannel(const std::string& name);

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    std::map<std::string, std::unique_ptr<TcpNetworkChannel>> m_Channels;
    // A channel destroyed while the channels update (by one of its own packet handlers) is retired at once and
    // freed once the update is over, since its update is still running.
    bool m_bUpdating = false;
    std::vector<std::unique_ptr<TcpNetworkChannel>> m_Retired;
};

} // namespace rb::framework
