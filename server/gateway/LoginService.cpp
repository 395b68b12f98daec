#include "server/gateway/LoginService.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace rb::server {

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxUserKey = 128;

bool SameSecret(const std::string& a, const std::string& b) {
    unsigned diff = a.size() != b.size() ? 1u : 0u;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

std::string StringOr(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

LoginService::LoginService(const ServerSettings& settings, IGame& game, std::mutex& gameMutex, TokenStore& tokens)
    : m_Settings(settings), m_Game(game), m_GameMutex(gameMutex), m_Tokens(tokens) {}

LoginService::~LoginService() {
    Stop();
}

int LoginService::SrvInfo(const std::string& body, std::string& reply) const {
    Json out;
    const Json in = Json::parse(body, nullptr, false);
    // The client builds this body by concatenation, so a version with quotes arrives as broken JSON.
    if (in.is_discarded() || !in.is_object() || !in.contains("Version") || !in["Version"].is_string()) {
        out["Error"] = 4;
        out["Login"] = "";
        out["Gateway"] = "";
        reply = out.dump();
        return 400;
    }
    out["Error"] = 0;
    out["Login"] = AdvertisedHost(m_Host) + ":" + std::to_string(m_Port);
    out["Gateway"] = m_LobbyAddr;
    reply = out.dump();
    return 200;
}

int LoginService::Login(const std::string& body, std::string& reply) {
    Json out;
    out["UID"] = 0;
    out["Token"] = "";
    out["LobbyAddr"] = "";
    out["Result"] = 0;
    out["ResultMsg"] = "";
    out["HB"] = false;
    out["DownloadUrl"] = "";
    if (const int status = m_Settings.Faults.LoginStatus; status != 0) {
        out["Result"] = 2;
        out["ResultMsg"] = "fault injection";
        reply = out.dump();
        return status;
    }
    const Json in = Json::parse(body, nullptr, false);
    const std::string user = in.is_object() ? StringOr(in, "User") : std::string();
    if (user.empty() || user.size() > kMaxUserKey) {
        out["Result"] = 4;
        out["ResultMsg"] = "bad request";
        reply = out.dump();
        return 400;
    }
    if (!SameSecret(StringOr(in, "Password"), m_Settings.LoginPassword)) {
        // An HTTP error, so that the client shows its login-failure box rather than the update box.
        out["Result"] = 2;
        out["ResultMsg"] = "wrong password";
        reply = out.dump();
        return 403;
    }
    const std::string version = StringOr(in, "ClientVer");
    const auto& served = m_Settings.Versions;
    if (!served.empty() && std::find(served.begin(), served.end(), version) == served.end()) {
        out["Result"] = 1;
        out["ResultMsg"] = "client version not served";
        out["DownloadUrl"] = m_Settings.DownloadUrl;
        reply = out.dump();
        return 200;
    }
    std::optional<uint64_t> registered;
    {
        std::lock_guard lock(m_GameMutex);
        registered = m_Game.RegisterUser(user);
    }
    if (!registered) {
        // A new player that is not stored would get another player's id, or lose everything on a restart.
        out["Result"] = 2;
        out["ResultMsg"] = "service unavailable";
        reply = out.dump();
        return 503;
    }
    const uint64_t uid = *registered;
    if (uid == 0) {
        out["Result"] = 2;
        out["ResultMsg"] = "not a player";
        reply = out.dump();
        return 403;
    }
    const std::string token = m_Tokens.Issue(uid);
    if (token.empty()) {
        out["Result"] = 2;
        out["ResultMsg"] = "no token";
        reply = out.dump();
        return 500;
    }
    out["UID"] = uid;
    out["Token"] = token;
    out["LobbyAddr"] = m_LobbyAddr;
    out["HB"] = true;
    reply = out.dump();
    spdlog::info("login: player {}", uid);
    return 200;
}

bool LoginService::Start(const std::string& host, uint16_t port, const std::string& lobbyAddr, std::string& error) {
    m_Host = host;
    m_LobbyAddr = lobbyAddr;
    HttpServer::Limits limits;
    limits.DeadlineMs = m_Settings.LoginConnectionTimeoutMs;
    m_Http = std::make_unique<HttpServer>(limits);
    m_Http->Post("/srvinfo", [this](const std::string& body, std::string& reply) { return SrvInfo(body, reply); });
    m_Http->Post("/login", [this](const std::string& body, std::string& reply) { return Login(body, reply); });
    if (!m_Http->Start(host, port, error)) {
        m_Http.reset();
        return false;
    }
    m_Port = m_Http->Port();
    return true;
}

void LoginService::Stop() {
    m_Http.reset();
}

} // namespace rb::server
