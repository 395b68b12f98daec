#pragma once

#include "server/Clock.h"
#include "server/Settings.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rb::server {

class Board;
class Gateway;
class GameState;
class IMessageSink;
class LoginService;
class Storage;
class TokenStore;
class WebDoor;

// The whole development server in one object: storage, board, game rules, login service and gateway.
// Embedded by the client's executable and by tests; ringboard-server is a thin command line around it.
//
//   rb::server::ServerSettings s;          // defaults: loopback, the client's password and debug token
//   s.LoginPort = 0; s.GatewayPort = 0;    // 0 picks free ports
//   s.DatabasePath = ":memory:";
//   rb::server::DevServer server(s);
//   if (server.Start()) { connect to server.LoginAddress() ... }
//   server.Stop();                         // also done by the destructor
class DevServer {
public:
    explicit DevServer(ServerSettings settings, std::shared_ptr<const IClock> clock = nullptr);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the database, reads the board, binds both ports and starts serving. False, with the reason in
    // Error(), when any of them fails; nothing is left running then.
    bool Start();
    void Stop();
    bool Running() const { return m_Running; }

    uint16_t LoginPort() const;
    uint16_t GatewayPort() const;
    // "host:port", the forms the client's version resource and login reply use.
    std::string LoginAddress() const;
    std::string GatewayAddress() const;
    // The gateway's failed accepts since Start (out of descriptors); 0 when it is not running.
    uint64_t FailedAccepts() const;
    // The web door's port and "host:port"; 0 and no door unless Settings().Web.
    uint16_t WebPort() const;
    std::string WebAddress() const;
    const std::string& Error() const { return m_Error; }
    const ServerSettings& Settings() const { return m_Settings; }

    // The asset root the server was built with (the checkout's Assets/).
    static std::string DefaultAssetRoot();
    // The client versions the shipped version resource lists.
    static std::vector<std::string> DefaultVersions();

private:
    bool StartWebDoor(std::string& error);

    ServerSettings m_Settings;
    std::shared_ptr<const IClock> m_Clock;
    std::unique_ptr<Storage> m_Storage;
    std::unique_ptr<Board> m_Board;
    std::unique_ptr<TokenStore> m_Tokens;
    std::unique_ptr<GameState> m_Game;
    std::unique_ptr<Gateway> m_Gateway;
    std::unique_ptr<LoginService> m_Login;
    std::unique_ptr<WebDoor> m_WebDoor;
    std::shared_ptr<IMessageSink> m_Relay;
    std::unique_ptr<std::mutex> m_GameMutex;
    std::string m_Error;
    bool m_Running = false;
};

} // namespace rb::server
