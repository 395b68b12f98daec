#pragma once

#include "server/Settings.h"
#include "server/game/IGame.h"
#include "server/gateway/HttpServer.h"
#include "server/gateway/TokenStore.h"

#include <memory>
#include <mutex>
#include <string>

namespace rb::server {

// The HTTP login service: POST "/srvinfo" tells a client where to log in, POST "/login" checks the password
// and version, gives the user identifier its stable player id and issues a gateway token.
class LoginService {
public:
    LoginService(const ServerSettings& settings, IGame& game, std::mutex& gameMutex, TokenStore& tokens);
    ~LoginService();

    // Binds host:port (0 picks a free port) and serves on its own thread; lobbyAddr is the gateway address
    // handed to clients as "ip:port". A connection that has not sent its whole request and read its answer
    // within LoginConnectionTimeoutMs is closed.
    bool Start(const std::string& host, uint16_t port, const std::string& lobbyAddr, std::string& error);
    void Stop();
    uint16_t Port() const { return m_Port; }

    // The bodies, separate from the transport so that they are tested without sockets. The status is the
    // HTTP status to answer with.
    int SrvInfo(const std::string& body, std::string& reply) const;
    int Login(const std::string& body, std::string& reply);

private:
    const ServerSettings& m_Settings;
    IGame& m_Game;
    std::mutex& m_GameMutex;
    TokenStore& m_Tokens;
    std::unique_ptr<HttpServer> m_Http;
    uint16_t m_Port = 0;
    std::string m_Host;
    std::string m_LobbyAddr;
};

} // namespace rb::server
