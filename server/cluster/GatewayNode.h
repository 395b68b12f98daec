#pragma once

#include "server/Clock.h"
#include "server/Settings.h"
#include "server/cluster/NatsLink.h"

#include <memory>
#include <mutex>
#include <string>

namespace rb::server {

class Gateway;
class LoginService;
class RemoteGame;
class TokenStore;

// A cluster's gateway process: the login service and the gateway as the one-process server has them, with
// the game processes behind them over NATS (RemoteGame) in place of a game state. It holds no storage: new
// users are registered, and every change is stored, by the game processes.
class GatewayNode {
public:
    explicit GatewayNode(ServerSettings settings, std::shared_ptr<const IClock> clock = nullptr);
    ~GatewayNode();
    GatewayNode(const GatewayNode&) = delete;
    GatewayNode& operator=(const GatewayNode&) = delete;

    bool Start();
    void Stop();
    const std::string& Error() const { return m_Error; }
    std::string LoginAddress() const;
    std::string GatewayAddress() const;

private:
    ServerSettings m_Settings;
    std::shared_ptr<const IClock> m_Clock;
    NatsLink m_Nats;
    std::mutex m_GameMutex;
    std::unique_ptr<TokenStore> m_Tokens;
    std::unique_ptr<RemoteGame> m_Game;
    std::unique_ptr<Gateway> m_Gateway;
    std::unique_ptr<LoginService> m_Login;
    std::string m_Error;
};

} // namespace rb::server
