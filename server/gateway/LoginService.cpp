#include "server/gateway/LoginService.h"

#include <pthread.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "server/gateway/NamedThreadPool.h"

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

LoginService::LoginService(const ServerSettings& settings, GameState& game, std::mutex& gameMutex, TokenStore& tokens)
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
    m_Http = std::make_unique<httplib::Server>();
    // ConnectionDeadline frees the threads slow peers hold.
    m_Http->new_task_queue = [threads = m_Settings.LoginThreads] { return new NamedThreadPool(threads, "rb-login"); };
    m_Http->set_payload_max_length(64 * 1024);
    m_Http->set_read_timeout(2, 0);
    m_Http->set_keep_alive_max_count(1); // one request per connection, so the deadline is the request's
    m_Http->set_tcp_nodelay(true);       // replies are small; do not hold them for an acknowledgement
    auto route = [this](auto handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            std::string reply;
            res.status = (this->*handler)(req.body, reply);
            res.set_content(reply, "application/json");
        };
    };
    m_Http->Post("/srvinfo", route(&LoginService::SrvInfo));
    m_Http->Post("/login", route(&LoginService::Login));
    if (port == 0) {
        const int bound = m_Http->bind_to_any_port(host);
        if (bound <= 0) {
            error = "login service cannot bind " + host;
            return false;
        }
        m_Port = static_cast<uint16_t>(bound);
    } else {
        if (!m_Http->bind_to_port(host, port)) {
            error = "login service cannot bind " + host + ":" + std::to_string(port);
            return false;
        }
        m_Port = port;
    }
    m_Deadline = std::make_unique<ConnectionDeadline>(m_Port, m_Settings.LoginConnectionTimeoutMs);
    m_Thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "rb-login");
        m_Http->listen_after_bind();
    });
    // stop() only takes effect once the loop runs, so do not hand the service out before that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_Http->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return true;
}

void LoginService::Stop() {
    if (m_Http) {
        m_Http->stop();
    }
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
    m_Deadline.reset();
    m_Http.reset();
}

} // namespace rb::server
