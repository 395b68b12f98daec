#include "server/DevServer.h"

#include "server/game/Board.h"
#include "server/game/GameState.h"
#include "server/game/Printable.h"
#include "server/gateway/Gateway.h"
#include "server/gateway/LoginService.h"
#include "server/gateway/TokenStore.h"
#include "server/gateway/WebDoor.h"
#include "server/store/Storage.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#ifndef RB_DEFAULT_ASSET_ROOT
#define RB_DEFAULT_ASSET_ROOT "Assets"
#endif

namespace rb::server {

namespace {

// The versions the shipped client lists, when no setting names them.
std::vector<std::string> VersionsOfResource(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return out;
    }
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("AllowVers") && j["AllowVers"].is_array()) {
        for (const auto& v : j["AllowVers"]) {
            if (v.is_object() && v.contains("Ver") && v["Ver"].is_string()) {
                out.push_back(v["Ver"].get<std::string>());
            }
        }
    }
    return out;
}

} // namespace

std::string DevServer::DefaultAssetRoot() {
    return RB_DEFAULT_ASSET_ROOT;
}

std::vector<std::string> DevServer::DefaultVersions() {
    return VersionsOfResource(DefaultAssetRoot() + "/Resources/VersionInfo");
}

DevServer::DevServer(ServerSettings settings, std::shared_ptr<const IClock> clock)
    : m_Settings(std::move(settings)), m_Clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      m_GameMutex(std::make_unique<std::mutex>()) {}

DevServer::~DevServer() {
    Stop();
}

bool DevServer::Start() {
    if (m_Running) {
        return true;
    }
    // The logger is made here, before any of the server's threads starts, so that none of them races to
    // make it (the library makes it on first use).
    spdlog::default_logger();
    if (m_Settings.BoardPath.empty()) {
        m_Settings.BoardPath = DefaultAssetRoot() + "/Scenes/Main.stage";
    }
    if (m_Settings.Versions.empty()) {
        m_Settings.Versions = DefaultVersions();
    }
    auto fail = [this](const std::string& why) {
        m_Error = why;
        spdlog::error("server: {}", Printable(why, 1024));
        Stop();
        return false;
    };
    std::string error;
    auto board = Board::Load(m_Settings.BoardPath, error);
    if (!board) {
        return fail(error);
    }
    m_Board = std::make_unique<Board>(std::move(*board));
    m_Storage = std::make_unique<Storage>();
    if (!m_Storage->Open(m_Settings.DatabasePath, error, m_Settings.DatabaseBusyTimeoutMs)) {
        return fail(error);
    }
    m_Tokens = std::make_unique<TokenStore>(*m_Clock, m_Settings.TokenLifetimeMs);
    // The game and the gateway refer to each other: the game sends through the gateway, the gateway feeds
    // the game. The gateway is made first as the game's sink.
    struct Relay final : IMessageSink {
        Gateway* Target = nullptr;
        void Deliver(uint64_t pid, const Frame::Bytes& f) override {
            if (Target) {
                Target->Deliver(pid, f);
            }
        }
    };
    auto relay = std::make_shared<Relay>();
    m_Game = std::make_unique<GameState>(m_Settings, *m_Board, *m_Storage, *m_Clock, *relay);
    m_Gateway = std::make_unique<Gateway>(m_Settings, *m_Game, *m_GameMutex, *m_Tokens, *m_Clock);
    relay->Target = m_Gateway.get();
    m_Relay = relay;
    m_Game->AddAiPlayers(m_Settings.AiPlayers);
    if (!m_Gateway->Start(m_Settings.Host, m_Settings.GatewayPort, error)) {
        return fail(error);
    }
    m_Login = std::make_unique<LoginService>(m_Settings, *m_Game, *m_GameMutex, *m_Tokens);
    const std::string lobbyAddr = m_Settings.LobbyAddr.empty() ? GatewayAddress() : m_Settings.LobbyAddr;
    if (!m_Login->Start(m_Settings.Host, m_Settings.LoginPort, lobbyAddr, error)) {
        return fail(error);
    }
    if (m_Settings.Web && !StartWebDoor(error)) {
        return fail(error);
    }
    m_Running = true;
    spdlog::info("server: login service on {}, gateway on {}, board of {} nodes, database {}", LoginAddress(),
                 GatewayAddress(), m_Board->Size(), Printable(m_Settings.DatabasePath, 1024));
    return true;
}

void DevServer::Stop() {
    // The order matters: no new logins, then no connections, then the game and its storage.
    if (m_WebDoor) {
        m_WebDoor->Stop();
        m_WebDoor.reset();
    }
    if (m_Login) {
        m_Login->Stop();
    }
    if (m_Gateway) {
        m_Gateway->Stop();
    }
    m_Login.reset();
    m_Gateway.reset();
    m_Game.reset();
    m_Relay.reset();
    m_Tokens.reset();
    m_Storage.reset();
    m_Board.reset();
    m_Running = false;
}

bool DevServer::StartWebDoor(std::string& error) {
    if (m_Settings.WebRoot.empty()) {
        error = "the web door needs the page's folder (WebRoot, --web-root)";
        return false;
    }
    m_WebDoor = std::make_unique<WebDoor>();
    WebDoor::Options door;
    door.Host = m_Settings.Host;
    door.Port = m_Settings.WebPort;
    door.PageFolder = m_Settings.WebRoot;
    door.GatewayHost = AdvertisedHost(m_Settings.Host);
    door.GatewayPort = GatewayPort();
    door.MaxFrameLength = m_Settings.MaxFrameLength;
    // The login service's own answers, with every address in them the door's: the page reaches the login service
    // and the gateway only through the origin it came from.
    door.Login = [this](const std::string& path, const std::string& body, std::string& reply) {
        const int status = path == "/srvinfo" ? m_Login->SrvInfo(body, reply) : m_Login->Login(body, reply);
        nlohmann::json answer = nlohmann::json::parse(reply, nullptr, false);
        if (answer.is_object()) {
            for (const char* address : {"Login", "Gateway", "LobbyAddr"}) {
                if (answer.contains(address) && answer[address].is_string() &&
                    !answer[address].get<std::string>().empty()) {
                    answer[address] = WebAddress();
                }
            }
            reply = answer.dump();
        }
        return status;
    };
    return m_WebDoor->Start(std::move(door), error);
}

uint16_t DevServer::WebPort() const {
    return m_WebDoor ? m_WebDoor->Port() : 0;
}

std::string DevServer::WebAddress() const {
    return AdvertisedHost(m_Settings.Host) + ":" + std::to_string(WebPort());
}

uint16_t DevServer::LoginPort() const {
    return m_Login ? m_Login->Port() : 0;
}

uint16_t DevServer::GatewayPort() const {
    return m_Gateway ? m_Gateway->Port() : 0;
}

uint64_t DevServer::FailedAccepts() const {
    return m_Gateway ? m_Gateway->FailedAccepts() : 0;
}

std::string DevServer::LoginAddress() const {
    return AdvertisedHost(m_Settings.Host) + ":" + std::to_string(LoginPort());
}

std::string DevServer::GatewayAddress() const {
    return AdvertisedHost(m_Settings.Host) + ":" + std::to_string(GatewayPort());
}

} // namespace rb::server
