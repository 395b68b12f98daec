#include "tools/loadbot/LoadBot.h"

#include "server/DevServer.h"
#include "server/game/Board.h"
#include "server/game/Printable.h"
#include "server/gateway/Frame.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <fstream>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <spdlog/spdlog.h>
#include <sstream>
#include <thread>
#include <vector>

namespace rb::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReplyTimeout = std::chrono::seconds(10);
constexpr auto kRetry = std::chrono::seconds(1);

// What the bots of one io thread measured.
struct Stats {
    std::map<uint16_t, std::vector<double>> LatenciesMs; // by request id
    int64_t Turns = 0;
    int64_t Errors = 0;
    int64_t Deliveries = 0;
    int64_t Reconnects = 0;
    int Connected = 0;
};

// What every io thread shares: whether replies count yet, and how many bots are in a cell or gave up.
struct RunState {
    const LoadBotOptions& Options;
    int BoardSize = 0;
    std::chrono::nanoseconds Period{0}; // between one bot's requests; 0 = none
    std::atomic<bool> Measuring{false};
    std::atomic<int> Settled{0};
};

struct Account {
    uint64_t Uid = 0;
    std::string Token;
    asio::ip::tcp::endpoint Gateway;
};

// One login over the service; none when it fails. Logins of all io threads take turns: the HTTP library sets
// up its parsing tables on first use in code ThreadSanitizer cannot see, and first uses on several threads at
// once show as races there.
std::optional<Account> LogIn(httplib::Client& http, const LoadBotOptions& o, const std::string& user) {
    static std::mutex turns;
    const std::lock_guard lock(turns);
    nlohmann::ordered_json body;
    body["User"] = user;
    body["Password"] = o.Password;
    body["Token"] = nullptr;
    body["Channel"] = nullptr;
    body["ClientVer"] = o.Version;
    body["Data"] = nullptr;
    auto res = http.Post("/login", body.dump(), "application/json");
    const auto reply = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    if (!res || res->status != 200 || !reply.is_object() || reply.value("Result", -1) != 0) {
        return std::nullopt;
    }
    const std::string lobby = reply.value("LobbyAddr", std::string());
    const auto colon = lobby.find(':');
    std::error_code ec;
    const auto address = asio::ip::make_address(lobby.substr(0, colon), ec);
    if (ec || colon == std::string::npos) {
        return std::nullopt;
    }
    Account a;
    a.Uid = reply.value("UID", uint64_t{0});
    a.Token = reply.value("Token", std::string());
    a.Gateway = asio::ip::tcp::endpoint(address, static_cast<uint16_t>(std::atoi(lobby.c_str() + colon + 1)));
    return a;
}

// A uint32 field of a property blob (records of field name, type name and value, strings with a 2-byte
// little-endian length); none when the blob lacks it or does not read.
std::optional<uint32_t> UInt32Field(std::string_view blob, std::string_view field) {
    size_t at = 0;
    auto str = [&](std::string_view& out) {
        if (blob.size() - at < 2) {
            return false;
        }
        const size_t n =
            static_cast<uint8_t>(blob[at]) | (static_cast<size_t>(static_cast<uint8_t>(blob[at + 1])) << 8);
        if (blob.size() - at - 2 < n) {
            return false;
        }
        out = blob.substr(at + 2, n);
        at += 2 + n;
        return true;
    };
    while (at < blob.size()) {
        std::string_view name, type, text;
        if (!str(name) || !str(type)) {
            return std::nullopt;
        }
        size_t width = 0;
        if (type == "string") {
            if (!str(text)) {
                return std::nullopt;
            }
        } else {
            width = type == "bool" ? 1 : type == "uint32" || type == "float32" ? 4 : 8;
        }
        if (blob.size() - at < width) {
            return std::nullopt;
        }
        if (name == field && type == "uint32") {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) {
                v |= static_cast<uint32_t>(static_cast<uint8_t>(blob[at + i])) << (8 * i);
            }
            return v;
        }
        at += width;
    }
    return std::nullopt;
}

// The requests made between two turns, one each time, in this order.
constexpr std::array<uint16_t, 14> kSideRequests = {
    ptm::Cmd_StockPriceReq, ptm::Cmd_StockHourHistroyReq, ptm::Cmd_StockDayHistroyReq, ptm::Cmd_RankBoardReq,
    ptm::Cmd_MineRankReq,   ptm::Cmd_SearchReq,           ptm::Cmd_PlayerStockReq,     ptm::Cmd_BuyStockReq,
    ptm::Cmd_SellStockReq,  ptm::Cmd_AdRewardReq,         ptm::Cmd_PlayerRentReq,      ptm::Cmd_DebugAOIReq,
    ptm::Cmd_ExitCellReq,   ptm::Cmd_SetNameReq,
};

// The reply that answers a request; a ServerError answers any of them.
uint16_t ReplyOf(uint16_t request) {
    switch (request) {
    case ptm::Cmd_ClientVertifyReq:
        return ptm::Cmd_ClientVertifySucceedRet;
    case ptm::Cmd_EnterCellReq:
        return ptm::Cmd_EnterCellOk;
    case ptm::Cmd_BuyStockReq:
    case ptm::Cmd_SellStockReq:
        return ptm::Cmd_DealStockResp;
    case ptm::Cmd_BrokenReq:
        return ptm::Cmd_BrokenNotify;
    default:
        return static_cast<uint16_t>(request + 1); // every other request is followed by its answer
    }
}

// One simulated player on its io thread.
class Bot : public std::enable_shared_from_this<Bot> {
public:
    Bot(asio::io_context& io, httplib::Client& http, RunState& run, Stats& stats, int index)
        : m_Io(io), m_Http(http), m_Run(run), m_Stats(stats), m_Socket(io), m_Ticker(io), m_Pace(io),
          m_User(run.Options.UserPrefix + std::to_string(index)),
          // Names of 2 to 6 characters, unique per index.
          m_Name((index < 1000 ? "bot" : "b") + std::to_string(index)), m_Rng(1000u + static_cast<uint32_t>(index)),
          // Each bot starts the round of side requests elsewhere, so that at any moment every kind is asked by
          // some bots: begun together, thousands of bots would all trade in the same second.
          m_Side(static_cast<size_t>(index) % kSideRequests.size()) {}

    // The first login, made before the io threads run, so that a login waiting its turn holds up no bot.
    void FirstLogin() { m_First = LogIn(m_Http, m_Run.Options, m_User); }

    void Start() {
        Tick();
        if (m_First) {
            Connect(*std::exchange(m_First, std::nullopt));
        } else {
            Login();
        }
    }

    void Stop() {
        Doubt();
        m_Stopped = true;
        std::error_code ec;
        m_Ticker.cancel();
        m_Pace.cancel();
        m_Socket.close(ec);
    }

    // What the player was last told it owns, as the soak's check reads it.
    nlohmann::json Record() const {
        nlohmann::json j;
        j["uid"] = m_Uid;
        j["houses"] = m_Houses;
        nlohmann::json holdings = nlohmann::json::object();
        for (const auto& [stock, count] : m_Holdings) {
            holdings[std::to_string(stock)] = count;
        }
        j["holdings"] = holdings;
        nlohmann::json doubt = nlohmann::json::object();
        for (const auto& [stock, delta] : m_HoldingDoubt) {
            doubt[std::to_string(stock)] = delta;
        }
        j["holding_doubt"] = doubt;
        j["ads"] = m_Ads;
        j["ads_doubt"] = m_AdDoubt ? 1 : 0;
        return j;
    }

private:
    void Login() {
        if (m_Stopped) {
            return;
        }
        const auto account = LogIn(m_Http, m_Run.Options, m_User);
        if (!account) {
            if (m_Run.Options.Reconnect) {
                After(kRetry, [](Bot& b) { b.Login(); });
                return;
            }
            ++m_Stats.Errors;
            Settle();
            return;
        }
        Connect(*account);
    }

    void Connect(const Account& account) {
        m_Uid = account.Uid;
        m_Token = account.Token;
        m_Socket = asio::ip::tcp::socket(m_Io);
        m_In.clear();
        m_Pending.clear();
        m_Waiting = 0;
        m_Socket.async_connect(account.Gateway, [self = shared_from_this()](std::error_code ec) {
            if (self->m_Stopped) {
                return;
            }
            if (ec) {
                self->Lost();
                return;
            }
            self->m_Socket.set_option(asio::ip::tcp::no_delay(true), ec);
            if (!self->m_EverConnected) {
                self->m_EverConnected = true;
                ++self->m_Stats.Connected;
            }
            ptm::ClientVertifyReq req;
            req.set_uid(self->m_Uid);
            req.set_token(self->m_Token);
            self->Request(ptm::Cmd_ClientVertifyReq, req);
            self->Read();
        });
    }

    // A request that changes what the player owns had no answer (the connection was lost, or the run ended):
    // the server may have stored it or not, so the record says which counts may be one off, or forgets the
    // houses and shares that giving up may have taken. The next answer that tells a count clears the doubt.
    void Doubt() {
        switch (m_Waiting) {
        case ptm::Cmd_BuyStockReq:
            m_HoldingDoubt[m_Uid] = 2;
            break;
        case ptm::Cmd_SellStockReq:
            m_HoldingDoubt[m_Uid] = -1;
            break;
        case ptm::Cmd_AdRewardReq:
            m_AdDoubt = true;
            break;
        case ptm::Cmd_BrokenReq:
            ForgetOwnings();
            break;
        default:
            break;
        }
    }

    // Giving up frees every house of the player and gives up every share it holds.
    void ForgetOwnings() {
        m_Houses.clear();
        m_Holdings.clear();
        m_HoldingDoubt.clear();
    }

    // The bot counts as settled for the start of measuring once in a cell, or once it gave up.
    void Settle() {
        if (!m_Settled) {
            m_Settled = true;
            m_Run.Settled.fetch_add(1);
        }
    }

    // The connection failed (reset, closed by the server, a write refused): one error, then a new login when
    // the bot reconnects, else it plays no more.
    void Lost() {
        if (m_Stopped) {
            return;
        }
        ++m_Stats.Errors;
        std::error_code ec;
        m_Socket.close(ec);
        m_Pace.cancel();
        Doubt();
        m_Waiting = 0;
        m_InCell = false;
        m_WaitRelease = false; // a stop of the old connection; the new one learns its own
        ++m_Generation;        // a write or read still completing belongs to the lost connection
        if (!m_Run.Options.Reconnect) {
            Settle();
            m_Stopped = true;
            m_Ticker.cancel();
            return;
        }
        ++m_Stats.Reconnects;
        After(kRetry, [](Bot& b) { b.Login(); });
    }

    template <class F>
    void After(std::chrono::steady_clock::duration d, F f) {
        m_Pace.expires_after(d);
        m_Pace.async_wait([self = shared_from_this(), f](std::error_code ec) {
            if (!ec && !self->m_Stopped) {
                f(*self);
            }
        });
    }

    void Write(Frame::Bytes frame) {
        m_Pending.push_back(std::move(frame));
        if (m_Pending.size() == 1) {
            WriteNext();
        }
    }

    void WriteNext() {
        asio::async_write(m_Socket, asio::buffer(*m_Pending.front()),
                          [self = shared_from_this(), gen = m_Generation](std::error_code ec, size_t) {
                              if (gen != self->m_Generation) {
                                  return;
                              }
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
        m_Socket.async_read_some(
            asio::buffer(m_Chunk), [self = shared_from_this(), gen = m_Generation](std::error_code ec, size_t n) {
                if (gen != self->m_Generation) {
                    return;
                }
                if (ec) {
                    self->Lost();
                    return;
                }
                self->m_In.append(self->m_Chunk.data(), n);
                size_t at = 0;
                while (self->m_In.size() - at >= Wire::HeadLength) {
                    const auto* p = reinterpret_cast<const uint8_t*>(self->m_In.data() + at);
                    const uint32_t length = Wire::ReadLength(p);
                    if (length < Wire::IdLength) {
                        self->Lost();
                        return;
                    }
                    if (self->m_In.size() - at < Wire::HeadLength + length) {
                        break;
                    }
                    const uint16_t id = Wire::ReadId(p + Wire::HeadLength);
                    if (self->m_Run.Measuring.load(std::memory_order_relaxed)) {
                        ++self->m_Stats.Deliveries;
                    }
                    self->OnFrame(id, std::string_view(self->m_In)
                                          .substr(at + Wire::HeadLength + Wire::IdLength, length - Wire::IdLength));
                    if (gen != self->m_Generation || self->m_Stopped) {
                        return; // the frame lost the connection
                    }
                    at += Wire::HeadLength + length;
                }
                self->m_In.erase(0, at);
                self->Read();
            });
    }

    // Sends now, or when the bot's share of the offered rate allows.
    void Request(uint16_t id, const google::protobuf::Message& msg) {
        auto frame = Frame::Encode(id, msg);
        const auto now = Clock::now();
        if (m_Run.Period.count() > 0) {
            if (m_NextSendAt == Clock::time_point{}) {
                // The first requests of the bots are spread over one period, not sent all at once.
                m_NextSendAt = now + std::chrono::nanoseconds(
                                         std::uniform_int_distribution<int64_t>(0, m_Run.Period.count())(m_Rng));
            }
            if (m_NextSendAt > now) {
                m_Waiting = id;
                m_SentAt = m_NextSendAt;
                m_Pace.expires_at(m_NextSendAt);
                m_Pace.async_wait([self = shared_from_this(), frame, id](std::error_code ec) {
                    if (!ec && !self->m_Stopped && self->m_Waiting == id) {
                        self->SendNow(id, frame);
                    }
                });
                return;
            }
        }
        SendNow(id, std::move(frame));
    }

    void SendNow(uint16_t id, Frame::Bytes frame) {
        m_Waiting = id;
        m_SentAt = Clock::now();
        m_NextSendAt = m_SentAt + m_Run.Period;
        Write(std::move(frame));
    }

    // The outstanding request has its answer (or its refusal).
    void Answered() {
        if (m_Run.Measuring.load(std::memory_order_relaxed)) {
            m_Stats.LatenciesMs[m_Waiting].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - m_SentAt).count());
        }
        m_Waiting = 0;
    }

    void Error() { ++m_Stats.Errors; }

    // Every second: a request unanswered for too long is an error, and the bot goes on with a new turn.
    void Tick() {
        m_Ticker.expires_after(kRetry);
        m_Ticker.async_wait([self = shared_from_this()](std::error_code ec) {
            // An expired wait is not cancelled by Stop; re-arming it then would keep the run going for ever.
            if (ec || self->m_Stopped) {
                return;
            }
            if (self->m_Waiting != 0 && Clock::now() - self->m_SentAt > kReplyTimeout) {
                spdlog::warn("loadbot: {} had no answer to request {} in {} s", Printable(self->m_User),
                             RequestName(self->m_Waiting), kReplyTimeout.count());
                if (self->m_InCell) {
                    self->Error();
                    self->Throw();
                } else {
                    self->Lost(); // still joining: start over, or give up
                }
            }
            self->Tick();
        });
    }

    void Throw() { Request(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq()); }

    // Between two turns: the next of the other requests, then the next throw on its answer.
    void AfterTurn() {
        if (!m_Run.Options.EveryRequestKind) {
            Throw();
            return;
        }
        const uint16_t id = kSideRequests[m_Side++ % kSideRequests.size()];
        const uint64_t stock = m_Uid; // the bot's own stock: listed as soon as the player exists
        switch (id) {
        case ptm::Cmd_StockPriceReq: {
            ptm::StockPriceReq r;
            r.add_dbids(stock);
            return Request(id, r);
        }
        case ptm::Cmd_StockHourHistroyReq: {
            ptm::StockHourHistroyReq r;
            r.set_stockid(stock);
            return Request(id, r);
        }
        case ptm::Cmd_StockDayHistroyReq: {
            ptm::StockDayHistroyReq r;
            r.set_stockid(stock);
            return Request(id, r);
        }
        case ptm::Cmd_RankBoardReq: {
            ptm::RankBoardReq r;
            r.set_page(std::uniform_int_distribution<uint32_t>(1, 5)(m_Rng));
            return Request(id, r);
        }
        case ptm::Cmd_SearchReq: {
            ptm::SearchReq r;
            r.set_key(m_Name.substr(0, 2));
            return Request(id, r);
        }
        case ptm::Cmd_BuyStockReq: {
            // Two in, one out: holdings grow, so that what the bot was told is worth checking.
            ptm::BuyStockReq r;
            r.set_stockid(stock);
            r.set_count(2);
            return Request(id, r);
        }
        case ptm::Cmd_SellStockReq: {
            ptm::SellStockReq r;
            r.set_stockid(stock);
            r.set_count(1);
            return Request(id, r);
        }
        case ptm::Cmd_SetNameReq: {
            ptm::SetNameReq r;
            r.set_playername(m_Name);
            return Request(id, r);
        }
        case ptm::Cmd_MineRankReq:
            return Request(id, ptm::MineRankReq());
        case ptm::Cmd_PlayerStockReq:
            return Request(id, ptm::PlayerStockReq());
        case ptm::Cmd_AdRewardReq:
            return Request(id, ptm::AdRewardReq());
        case ptm::Cmd_PlayerRentReq:
            return Request(id, ptm::PlayerRentReq());
        case ptm::Cmd_DebugAOIReq:
            return Request(id, ptm::DebugAOIReq());
        case ptm::Cmd_ExitCellReq:
            return Request(id, ptm::ExitCellReq());
        default:
            return Throw();
        }
    }

    // A reply that does not decode is an error of the server's, counted like any other.
    template <typename T>
    bool Parse(std::string_view body, T& msg) {
        if (msg.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
            return true;
        }
        Error();
        return false;
    }

    void OnServerError(std::string_view body) {
        ptm::ServerError e;
        if (!Parse(body, e) || m_Waiting == 0) {
            return;
        }
        const uint16_t refused = m_Waiting;
        Answered();
        const auto code = e.errcode();
        switch (refused) {
        case ptm::Cmd_ThrowDiceReq:
            if (code == ptm::MoneyNotEnough) {
                return Request(ptm::Cmd_BrokenReq, ptm::BrokenReq());
            }
            if (code == ptm::RoleStatusInValid) {
                // Held by a forced stop, or a restart came between the throw and entering the node: enter the
                // node the pawn stands on, then throw again.
                ptm::IntoNodeReq req;
                req.set_nodeid(static_cast<int32_t>(m_Node));
                return After(kRetry, [req](Bot& b) { b.Request(ptm::Cmd_IntoNodeReq, req); });
            }
            break;
        case ptm::Cmd_IntoNodeReq: // entered already
        case ptm::Cmd_BrokenReq:   // rent came in before giving up
        case ptm::Cmd_BetReq:      // more than the bot has
            if (code == ptm::InValidRequest || code == ptm::RequestParamError || code == ptm::MoneyNotEnough) {
                return Throw();
            }
            break;
        case ptm::Cmd_EnterCellReq: // in a cell already
            if (code == ptm::InValidRequest) {
                m_InCell = true;
                return Throw();
            }
            break;
        case ptm::Cmd_ExitCellReq:
            if (code == ptm::InValidRequest) {
                return Request(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
            }
            break;
        default:
            break;
        }
        spdlog::warn("loadbot: {} refused request {} with {}", Printable(m_User), RequestName(refused),
                     ptm::ESrvErrCode_Name(code));
        Error();
        Throw();
    }

    void OnFrame(uint16_t id, std::string_view body) {
        if (id == ptm::Cmd_ServerError) {
            return OnServerError(body);
        }
        // Whoever else walks in the cell: not an answer.
        if (id == ptm::Cmd_ThrowDiceResp) {
            ptm::ThrowDiceResp r;
            if (!Parse(body, r) || r.entityid() != m_EntityId || m_Waiting != ptm::Cmd_ThrowDiceReq) {
                return;
            }
            Answered();
            m_Node = static_cast<uint32_t>((r.start() + r.steps()) % std::max(1, m_Run.BoardSize));
            ptm::IntoNodeReq req;
            req.set_nodeid(static_cast<int32_t>(m_Node));
            return Request(ptm::Cmd_IntoNodeReq, req);
        }
        // The ad count as the server tells it: in full on each login, and with each change.
        std::optional<uint32_t> ads;
        if (id == ptm::Cmd_MRolePropsSyncClient) {
            ptm::MRolePropsSyncClient all;
            if (Parse(body, all)) {
                ads = UInt32Field(all.data(), "AdRewardTimes");
            }
        } else if (id == ptm::Cmd_PropsSyncClient) {
            ptm::PropsSyncClient sync;
            if (Parse(body, sync) && sync.entityid() == m_EntityId) {
                ads = UInt32Field(sync.data(), "AdRewardTimes");
            }
        }
        if (ads) {
            m_Ads = static_cast<int>(*ads);
            m_AdDoubt = false;
        }
        if (id == ptm::Cmd_EventDoneNotify && m_WaitRelease && m_Waiting == 0) {
            m_WaitRelease = false;
            return AfterTurn();
        }
        if (m_Waiting == 0 || id != ReplyOf(m_Waiting)) {
            return; // a sync, a notice or someone else's news
        }
        const uint16_t request = m_Waiting;
        Answered();
        switch (request) {
        case ptm::Cmd_ClientVertifyReq: {
            ptm::ClientVertifySucceedRet ok;
            Parse(body, ok);
            m_EntityId = ok.sourceid();
            ptm::SetNameReq req;
            req.set_playername(m_Name);
            return Request(ptm::Cmd_SetNameReq, req);
        }
        case ptm::Cmd_SetNameReq:
            return m_InCell ? Throw() : Request(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
        case ptm::Cmd_EnterCellReq:
            m_InCell = true;
            Settle();
            return Throw();
        case ptm::Cmd_ExitCellReq:
            m_InCell = false;
            return Request(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
        case ptm::Cmd_IntoNodeReq: {
            ptm::IntoNodeResp r;
            if (!Parse(body, r)) {
                return Throw();
            }
            ++m_Stats.Turns;
            if (r.event() == ptm::ForceStop && r.time() > 0) {
                m_WaitRelease = true; // the notice of its end comes by itself
                return;
            }
            if (r.event() == ptm::ForSaleBuild && std::uniform_int_distribution<int>(0, 3)(m_Rng) == 0) {
                ptm::BuyHouseReq req;
                req.set_nodeid(r.nodeid());
                m_BuyingHouse = r.nodeid();
                return Request(ptm::Cmd_BuyHouseReq, req);
            }
            if (r.event() == ptm::ShowBtn) {
                ptm::BetReq req;
                req.set_isbignum(std::uniform_int_distribution<int>(0, 1)(m_Rng) == 0);
                req.set_money(100);
                return Request(ptm::Cmd_BetReq, req);
            }
            return AfterTurn();
        }
        case ptm::Cmd_BuyHouseReq: {
            ptm::BuyHouseResp r;
            if (Parse(body, r) && r.err() == ptm::NoneError) {
                m_Houses.insert(m_BuyingHouse);
            }
            return AfterTurn();
        }
        case ptm::Cmd_BrokenReq:
            ForgetOwnings();
            return Throw();
        case ptm::Cmd_BuyStockReq:
        case ptm::Cmd_SellStockReq: {
            ptm::DealStockResp r;
            if (Parse(body, r) && r.err() == ptm::NoneError) {
                m_Holdings[r.stockid()] = r.stock().count();
                m_HoldingDoubt.erase(r.stockid());
            }
            return Throw();
        }
        case ptm::Cmd_AdRewardReq: {
            return Throw(); // the count comes as a property change
        }
        case ptm::Cmd_BetReq:
            return AfterTurn();
        default:
            return Throw();
        }
    }

    asio::io_context& m_Io;
    httplib::Client& m_Http;
    RunState& m_Run;
    Stats& m_Stats;
    asio::ip::tcp::socket m_Socket;
    asio::steady_timer m_Ticker;
    asio::steady_timer m_Pace; // the next paced request, or the next login attempt
    std::string m_User;
    std::string m_Name;
    std::optional<Account> m_First;
    std::mt19937 m_Rng;
    uint64_t m_Uid = 0;
    std::string m_Token;
    uint64_t m_EntityId = 0;
    uint32_t m_Node = 0;
    unsigned m_Generation = 0;
    bool m_InCell = false;
    bool m_Stopped = false;
    bool m_EverConnected = false;
    bool m_Settled = false;
    bool m_WaitRelease = false;
    uint16_t m_Waiting = 0; // the request outstanding or paced; 0 = none
    size_t m_Side = 0;
    int32_t m_BuyingHouse = 0;
    Clock::time_point m_SentAt{};
    Clock::time_point m_NextSendAt{};
    std::array<char, 16 * 1024> m_Chunk{};
    std::string m_In; // received, not yet a whole frame
    std::vector<Frame::Bytes> m_Pending;
    // What the server told the player it owns.
    std::set<int32_t> m_Houses;
    std::map<uint64_t, int32_t> m_Holdings;
    std::map<uint64_t, int32_t> m_HoldingDoubt; // the count may also be this much more
    int m_Ads = 0;
    bool m_AdDoubt = false; // the stored count may be one more
};

double Percentile(std::vector<double>& v, double q) {
    if (v.empty()) {
        return 0;
    }
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// The bots of one io thread, with the login connection they share.
struct Lane {
    explicit Lane(const LoadBotOptions& o) : Http(o.Host, o.LoginPort) {
        Http.set_keep_alive(true);
        Http.set_tcp_nodelay(true); // else each post waits out a delayed acknowledgement
        Http.set_connection_timeout(std::chrono::seconds(2));
        Http.set_read_timeout(std::chrono::seconds(10));
    }
    asio::io_context Io;
    httplib::Client Http;
    Stats S;
    std::vector<std::shared_ptr<Bot>> Bots;
    std::thread Thread;
};

} // namespace

std::string RequestName(uint16_t id) {
    if (ptm::ECmd_IsValid(id)) {
        const std::string& name = ptm::ECmd_Name(static_cast<ptm::ECmd>(id));
        return name.rfind("Cmd_", 0) == 0 ? name.substr(4) : name;
    }
    return std::to_string(id);
}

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
    out << "connections " << Connected << " (all in a cell after " << JoinSeconds << " s), turns " << Turns << " in "
        << Seconds << " s (" << TurnsPerSecond << " turns/s), replies " << Replies << " (" << RequestsPerSecond
        << " requests/s), latency p50 " << P50Ms << " ms, p99 " << P99Ms << " ms, deliveries " << Deliveries << " ("
        << DeliveriesPerSecond << "/s), errors " << Errors << ", reconnects " << Reconnects << ", server peak memory "
        << PeakMemoryKb << " kB";
    return out.str();
}

LoadBotReport LoadBot::Run() {
    LoadBotReport report;
    std::string error;
    const std::string boardPath =
        m_Options.BoardPath.empty() ? DevServer::DefaultAssetRoot() + "/Scenes/Main.stage" : m_Options.BoardPath;
    const auto board = Board::Load(boardPath, error);
    if (!board) {
        spdlog::error("loadbot: {}", Printable(error, 1024));
        return report;
    }
    const int connections = std::clamp(m_Options.Connections, 1, 20000);
    const int seconds = std::clamp(m_Options.Seconds, 1, 3600);
    const int threads = std::clamp(m_Options.Threads, 1, 64);

    RunState run{m_Options};
    run.BoardSize = board->Size();
    if (m_Options.RequestsPerSecond > 0) {
        run.Period = std::chrono::nanoseconds(
            static_cast<int64_t>(1e9 * static_cast<double>(connections) / m_Options.RequestsPerSecond));
    }
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int t = 0; t < threads; ++t) {
        lanes.push_back(std::make_unique<Lane>(m_Options));
    }
    for (int i = 0; i < connections; ++i) {
        Lane& lane = *lanes[static_cast<size_t>(i % threads)];
        lane.Bots.push_back(std::make_shared<Bot>(lane.Io, lane.Http, run, lane.S, i));
    }
    const auto begin = Clock::now();
    for (auto& lane : lanes) {
        for (auto& b : lane->Bots) {
            b->FirstLogin();
        }
    }
    for (auto& lane : lanes) {
        Lane* l = lane.get();
        l->Thread = std::thread([l] {
            auto work = asio::make_work_guard(l->Io);
            for (auto& b : l->Bots) {
                asio::post(l->Io, [b] { b->Start(); });
            }
            l->Io.run();
        });
    }
    // Joining is not measured: the first requests of thousands of arrivals at once say nothing of play.
    const auto joinDeadline = begin + std::chrono::seconds(std::clamp(m_Options.JoinSeconds, 0, 600));
    while (run.Settled.load() < connections && Clock::now() < joinDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto start = Clock::now();
    report.JoinSeconds = std::chrono::duration<double>(start - begin).count();
    run.Measuring = true;
    if (m_Options.OnMeasuring) {
        m_Options.OnMeasuring();
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    run.Measuring = false;
    report.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The server's peak is read while it still has every connection.
    report.PeakMemoryKb = PeakMemoryKb(m_Options.ServerPid);
    for (auto& lane : lanes) {
        asio::post(lane->Io, [l = lane.get()] {
            for (auto& b : l->Bots) {
                b->Stop();
            }
            l->Io.stop();
        });
    }
    std::map<uint16_t, std::vector<double>> byKind;
    std::vector<double> all;
    nlohmann::json records = nlohmann::json::array();
    for (auto& lane : lanes) {
        lane->Thread.join();
        const Stats& s = lane->S;
        report.Connected += s.Connected;
        report.Turns += s.Turns;
        report.Errors += s.Errors;
        report.Deliveries += s.Deliveries;
        report.Reconnects += s.Reconnects;
        for (const auto& [kind, v] : s.LatenciesMs) {
            byKind[kind].insert(byKind[kind].end(), v.begin(), v.end());
            all.insert(all.end(), v.begin(), v.end());
        }
        if (!m_Options.RecordPath.empty()) {
            for (const auto& b : lane->Bots) {
                records.push_back(b->Record());
            }
        }
    }
    if (!m_Options.RecordPath.empty()) {
        std::ofstream out(m_Options.RecordPath, std::ios::trunc);
        for (const auto& r : records) {
            out << r.dump() << '\n';
        }
        if (!out) {
            spdlog::error("loadbot: cannot write {}", Printable(m_Options.RecordPath, 1024));
            ++report.Errors;
        }
    }
    const double secs = std::max(report.Seconds, 1e-9);
    report.TurnsPerSecond = static_cast<double>(report.Turns) / secs;
    report.Replies = static_cast<int64_t>(all.size());
    report.RequestsPerSecond = static_cast<double>(report.Replies) / secs;
    report.DeliveriesPerSecond = static_cast<double>(report.Deliveries) / secs;
    report.P50Ms = Percentile(all, 0.50);
    report.P99Ms = Percentile(all, 0.99);
    for (auto& [kind, v] : byKind) {
        if (report.KindCount == report.Kinds.size()) {
            break;
        }
        RequestKindFigures& k = report.Kinds[report.KindCount++];
        k.Request = kind;
        k.Replies = static_cast<int64_t>(v.size());
        k.P50Ms = Percentile(v, 0.50);
        k.P99Ms = Percentile(v, 0.99);
        k.MaxMs = *std::max_element(v.begin(), v.end());
    }
    return report;
}

} // namespace rb::server
