#include "server/LoadBot.h"

#include "server/Board.h"
#include "server/DevServer.h"
#include "server/Frame.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <chrono>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <spdlog/spdlog.h>
#include <sstream>
#include <vector>

namespace rb::server {

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
    std::vector<double> LatenciesMs;
    int64_t Turns = 0;
    int64_t Errors = 0;
    int Connected = 0;
};

// One simulated player on the shared io context.
class Bot : public std::enable_shared_from_this<Bot> {
public:
    Bot(asio::io_context& io, Stats& stats, int boardSize, uint64_t uid, std::string token, std::string name,
        uint32_t seed)
        : m_Socket(io), m_Kick(io), m_Stats(stats), m_BoardSize(boardSize), m_Uid(uid), m_Token(std::move(token)),
          m_Name(std::move(name)), m_Rng(seed) {}

    void Start(const asio::ip::tcp::endpoint& gateway) {
        m_Socket.async_connect(gateway, [self = shared_from_this()](std::error_code ec) {
            // A connect that completed just as the run ended finds its socket closed.
            if (self->m_Stopped) {
                return;
            }
            if (ec) {
                ++self->m_Stats.Errors;
                return;
            }
            self->m_Socket.set_option(asio::ip::tcp::no_delay(true), ec);
            ++self->m_Stats.Connected;
            ptm::ClientVertifyReq req;
            req.set_uid(self->m_Uid);
            req.set_token(self->m_Token);
            self->Send(ptm::Cmd_ClientVertifyReq, req);
            self->Read();
            self->KickLater();
        });
    }

    void Stop() {
        m_Stopped = true;
        std::error_code ec;
        m_Kick.cancel();
        m_Socket.close(ec);
    }

private:
    // The connection failed before the run ended (reset, closed by the server, a write refused): one error
    // for the connection, and the bot plays no more.
    void Lost() {
        if (m_Stopped) {
            return;
        }
        ++m_Stats.Errors;
        Stop();
    }

    void Send(uint16_t id, const google::protobuf::Message& msg) {
        auto frame = Frame::Encode(id, msg);
        m_Pending.push_back(frame);
        if (m_Pending.size() == 1) {
            WriteNext();
        }
    }

    void WriteNext() {
        asio::async_write(m_Socket, asio::buffer(*m_Pending.front()),
                          [self = shared_from_this()](std::error_code ec, size_t) {
                              if (ec) {
                                  self->Lost();
                                  return;
                              }
                              self->m_Pending.erase(self->m_Pending.begin());
                              if (!self->m_Pending.empty()) {
                                  self->WriteNext();
                              }
                          });
    }

    // Reads whatever has arrived and handles every whole frame in it: the bots of a busy cell receive many
    // small frames, and reading header and body separately would make the bots, not the server, the limit.
    void Read() {
        m_Socket.async_read_some(asio::buffer(m_Chunk), [self = shared_from_this()](std::error_code ec, size_t n) {
            if (ec) {
                self->Lost();
                return;
            }
            self->m_In.append(self->m_Chunk.data(), n);
            size_t at = 0;
            while (self->m_In.size() - at >= Frame::HeaderLength) {
                const auto* p = reinterpret_cast<const uint8_t*>(self->m_In.data() + at);
                const uint32_t length = Frame::ReadLength(p);
                if (length < Frame::IdLength) {
                    self->Lost();
                    return;
                }
                if (self->m_In.size() - at < Frame::HeaderLength + length) {
                    break;
                }
                const uint16_t id = Frame::ReadId(p + Frame::HeaderLength);
                self->OnFrame(id, std::string_view(self->m_In)
                                      .substr(at + Frame::HeaderLength + Frame::IdLength, length - Frame::IdLength));
                at += Frame::HeaderLength + length;
            }
            self->m_In.erase(0, at);
            self->Read();
        });
    }

    void Measure() {
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - m_SentAt).count();
        m_Stats.LatenciesMs.push_back(ms);
    }

    void Request(uint16_t id, const google::protobuf::Message& msg) {
        m_SentAt = Clock::now();
        m_LastProgress = m_SentAt;
        Send(id, msg);
    }

    void Throw() {
        m_Waiting = Wait::Dice;
        Request(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
    }

    // A bot whose request was refused for no reason it knows tries again after a while.
    void KickLater() {
        m_Kick.expires_after(std::chrono::seconds(1));
        m_Kick.async_wait([self = shared_from_this()](std::error_code ec) {
            // An expired wait is not cancelled by Stop; re-arming it then would keep the run going for ever.
            if (ec || self->m_Stopped) {
                return;
            }
            // Only a bot with nothing outstanding; replies under load and forced stops take their time.
            if (self->m_InCell && self->m_Waiting == Wait::None &&
                Clock::now() - self->m_LastProgress > std::chrono::seconds(2)) {
                self->Throw();
            }
            self->KickLater();
        });
    }

    // A reply that does not decode is an error of the server's, counted like any other.
    template <typename T>
    bool Parse(std::string_view body, T& msg) {
        if (msg.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
            return true;
        }
        ++m_Stats.Errors;
        return false;
    }

    void OnFrame(uint16_t id, std::string_view body) {
        switch (id) {
        case ptm::Cmd_ClientVertifySucceedRet: {
            ptm::ClientVertifySucceedRet ok;
            Parse(body, ok);
            m_EntityId = ok.sourceid();
            break;
        }
        case ptm::Cmd_SrvTimeRes: {
            ptm::SetNameReq req;
            req.set_playername(m_Name);
            Send(ptm::Cmd_SetNameReq, req);
            break;
        }
        case ptm::Cmd_SetNameResp:
            Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
            break;
        case ptm::Cmd_EnterCellOk:
            m_InCell = true;
            // A pawn may stand on a node it has not entered yet (a restart in mid-turn).
            Throw();
            break;
        case ptm::Cmd_ThrowDiceResp: {
            ptm::ThrowDiceResp r;
            if (!Parse(body, r) || r.entityid() != m_EntityId || m_Waiting != Wait::Dice) {
                break;
            }
            Measure();
            m_Waiting = Wait::Node;
            ptm::IntoNodeReq req;
            req.set_nodeid((r.start() + r.steps()) % m_BoardSize);
            Request(ptm::Cmd_IntoNodeReq, req);
            break;
        }
        case ptm::Cmd_IntoNodeResp: {
            ptm::IntoNodeResp r;
            Parse(body, r);
            Measure();
            ++m_Stats.Turns;
            if (r.event() == ptm::ForceStop) {
                m_Waiting = Wait::Release;
                break;
            }
            if (r.event() == ptm::ForSaleBuild && std::uniform_int_distribution<int>(0, 3)(m_Rng) == 0) {
                m_Waiting = Wait::House;
                ptm::BuyHouseReq req;
                req.set_nodeid(r.nodeid());
                Request(ptm::Cmd_BuyHouseReq, req);
                break;
            }
            Throw();
            break;
        }
        case ptm::Cmd_BuyHouseResp:
            if (m_Waiting == Wait::House) {
                Measure();
                Throw();
            }
            break;
        case ptm::Cmd_EventDoneNotify:
            if (m_Waiting == Wait::Release) {
                Throw();
            }
            break;
        case ptm::Cmd_BrokenNotify:
            Throw();
            break;
        case ptm::Cmd_ServerError: {
            ptm::ServerError e;
            Parse(body, e);
            if (e.errcode() == ptm::MoneyNotEnough) {
                m_Waiting = Wait::Broken;
                Request(ptm::Cmd_BrokenReq, ptm::BrokenReq());
            } else if (m_Waiting == Wait::Node || m_Waiting == Wait::Broken) {
                // The node had already been entered, or rent from another bot came in before giving up:
                // go on with the next throw.
                Throw();
            } else {
                // Counted; the bot tries again later.
                ++m_Stats.Errors;
                m_Waiting = Wait::None;
            }
            break;
        }
        default:
            break;
        }
    }

    enum class Wait { None, Dice, Node, House, Release, Broken };

    asio::ip::tcp::socket m_Socket;
    asio::steady_timer m_Kick;
    Stats& m_Stats;
    int m_BoardSize;
    uint64_t m_Uid;
    std::string m_Token;
    std::string m_Name;
    std::mt19937 m_Rng;
    uint64_t m_EntityId = 0;
    bool m_InCell = false;
    bool m_Stopped = false;
    Wait m_Waiting = Wait::None;
    Clock::time_point m_SentAt{};
    Clock::time_point m_LastProgress = Clock::now();
    std::array<char, 16 * 1024> m_Chunk{};
    std::string m_In; // received, not yet a whole frame
    std::vector<Frame::Bytes> m_Pending;
};

double Percentile(std::vector<double>& v, double q) {
    if (v.empty()) {
        return 0;
    }
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

} // namespace

int64_t PeakMemoryKb(int pid) {
    std::ifstream in(pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtoll(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

std::string LoadBotReport::Text() const {
    std::ostringstream out;
    out << "connections " << Connected << ", turns " << Turns << " in " << Seconds << " s (" << TurnsPerSecond
        << " turns/s), replies " << Replies << ", latency p50 " << P50Ms << " ms, p99 " << P99Ms << " ms, errors "
        << Errors << ", server peak memory " << PeakMemoryKb << " kB";
    return out.str();
}

LoadBotReport LoadBot::Run() {
    LoadBotReport report;
    std::string error;
    const std::string boardPath =
        m_Options.BoardPath.empty() ? DevServer::DefaultAssetRoot() + "/Scenes/Main.stage" : m_Options.BoardPath;
    const auto board = Board::Load(boardPath, error);
    if (!board) {
        spdlog::error("loadbot: {}", error);
        return report;
    }
    const int connections = std::clamp(m_Options.Connections, 1, 5000);
    const int seconds = std::clamp(m_Options.Seconds, 1, 3600);

    asio::io_context io;
    Stats stats;
    std::vector<std::shared_ptr<Bot>> bots;
    httplib::Client http(m_Options.Host, m_Options.LoginPort);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // else each post waits out a delayed acknowledgement
    asio::ip::tcp::endpoint gateway;
    for (int i = 0; i < connections; ++i) {
        nlohmann::ordered_json body;
        body["User"] = m_Options.UserPrefix + std::to_string(i);
        body["Password"] = m_Options.Password;
        body["Token"] = nullptr;
        body["Channel"] = nullptr;
        body["ClientVer"] = m_Options.Version;
        body["Data"] = nullptr;
        auto res = http.Post("/login", body.dump(), "application/json");
        const auto reply = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
        if (!res || res->status != 200 || !reply.is_object() || reply.value("Result", -1) != 0) {
            ++stats.Errors;
            continue;
        }
        const std::string lobby = reply.value("LobbyAddr", std::string());
        const auto colon = lobby.find(':');
        std::error_code ec;
        gateway = asio::ip::tcp::endpoint(asio::ip::make_address(lobby.substr(0, colon), ec),
                                          static_cast<uint16_t>(std::atoi(lobby.c_str() + colon + 1)));
        if (ec || colon == std::string::npos) {
            ++stats.Errors;
            continue;
        }
        // Names of 2 to 6 characters, unique per index.
        const std::string name = (i < 1000 ? "bot" : "b") + std::to_string(i);
        bots.push_back(std::make_shared<Bot>(io, stats, board->Size(), reply.value("UID", uint64_t{0}),
                                             reply.value("Token", std::string()), name,
                                             1000u + static_cast<uint32_t>(i)));
        bots.back()->Start(gateway);
    }

    const auto start = Clock::now();
    asio::steady_timer end(io);
    end.expires_after(std::chrono::seconds(seconds));
    end.async_wait([&](std::error_code) {
        for (auto& b : bots) {
            b->Stop();
        }
    });
    io.run();
    report.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.Connected = stats.Connected;
    report.Turns = stats.Turns;
    report.TurnsPerSecond = report.Seconds > 0 ? static_cast<double>(stats.Turns) / report.Seconds : 0;
    report.Replies = static_cast<int64_t>(stats.LatenciesMs.size());
    report.P50Ms = Percentile(stats.LatenciesMs, 0.50);
    report.P99Ms = Percentile(stats.LatenciesMs, 0.99);
    report.Errors = stats.Errors;
    report.PeakMemoryKb = PeakMemoryKb(m_Options.ServerPid);
    return report;
}

} // namespace rb::server
