#include "server/cluster/GatewayNode.h"

#include "server/DevServer.h"
#include "server/cluster/RemoteGame.h"
#include "server/gateway/Gateway.h"
#include "server/gateway/LoginService.h"
#include "server/gateway/TokenStore.h"

#include <spdlog/spdlog.h>

namespace rb::server {

GatewayNode::GatewayNode(ServerSettings settings, std::shared_ptr<const IClock> clock)
    : m_Settings(std::move(settings)), m_Clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

GatewayNode::~GatewayNode() {
    Stop();
}

bool GatewayNode::Start() {
    spdlog::default_logger();
    if (m_Settings.Versions.empty()) {
        m_Settings.Versions = DevServer::DefaultVersions();
    }
    auto fail = [this](const std::string& why) {
        m_Error = why;
        spdlog::error("cluster gateway: {}", why);
        Stop();
        return false;
    };
    std::string error;
    if (!m_Nats.Connect(m_Settings.NatsUrl, error)) {
        return fail(error);
    }
    m_Tokens = std::make_unique<TokenStore>(*m_Clock, m_Settings.TokenLifetimeMs);
    m_Game = std::make_unique<RemoteGame>(m_Settings, m_Nats);
    m_Gateway = std::make_unique<Gateway>(m_Settings, *m_Game, m_GameMutex, *m_Tokens, *m_Clock);
    if (!m_Game->Start(*m_Gateway, error) || !m_Gateway->Start(m_Settings.Host, m_Settings.GatewayPort, error)) {
        return fail(error);
    }
    m_Login = std::make_unique<LoginService>(m_Settings, *m_Game, m_GameMutex, *m_Tokens);
    const std::string lobby = m_Settings.LobbyAddr.empty() ? GatewayAddress() : m_Settings.LobbyAddr;
    if (!m_Login->Start(m_Settings.Host, m_Settings.LoginPort, lobby, error)) {
        return fail(error);
    }
    spdlog::info("cluster gateway: login service on {}, gateway on {}, {} game processes", LoginAddress(),
                 GatewayAddress(), m_Settings.ClusterNodes);
    return true;
}

void GatewayNode::Stop() {
    if (m_Login) {
        m_Login->Stop();
    }
    if (m_Gateway) {
        m_Gateway->Stop();
    }
    // The NATS threads hand work to the gateway: they end first.
    m_Nats.Close();
    m_Login.reset();
    m_Gateway.reset();
    m_Game.reset();
}

std::string GatewayNode::LoginAddress() const {
    return AdvertisedHost(m_Settings.Host) + ":" + std::to_string(m_Login ? m_Login->Port() : 0);
}

std::string GatewayNode::GatewayAddress() const {
    return AdvertisedHost(m_Settings.Host) + ":" + std::to_string(m_Gateway ? m_Gateway->Port() : 0);
}

} // namespace rb::server
