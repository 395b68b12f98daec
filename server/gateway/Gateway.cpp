#include "server/gateway/Gateway.h"

#include "server/gateway/GatewaySession.h"
#include "server/gateway/Listen.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <pthread.h>
#include <spdlog/spdlog.h>

namespace rb::server {

namespace {
constexpr auto kSweepInterval = std::chrono::milliseconds(100);
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

// A batch is stored in one commit and its frames wait for it; bounded, so that a long queue of work does
// not hold back the first answers in it.
constexpr size_t kMaxBatch = 128;

// So that top, perf and gdb tell the game thread from the io threads.
void NameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}
} // namespace

std::vector<std::unique_ptr<Gateway::IoThread>> Gateway::MakeThreads(unsigned wanted) {
    const unsigned count = wanted != 0 ? wanted : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<IoThread>> out;
    for (unsigned i = 0; i < count; ++i) {
        out.push_back(std::make_unique<IoThread>());
        out.back()->Index = i;
    }
    return out;
}

Gateway::Gateway(const ServerSettings& settings, IGame& game, std::mutex& gameMutex, TokenStore& tokens,
                 const IClock& clock)
    : m_Settings(settings), m_Game(game), m_GameMutex(gameMutex), m_Tokens(tokens), m_Clock(clock),
      m_Threads(MakeThreads(settings.GatewayIoThreads)), m_Acceptor(m_Threads.front()->Io),
      m_AcceptRetry(m_Threads.front()->Io), m_Outgoing(m_Threads.size()) {}

Gateway::~Gateway() {
    Stop();
}

bool Gateway::Start(const std::string& host, uint16_t port, std::string& error) {
    if (!m_Faults.Configure(m_Settings.Faults, error)) {
        return false;
    }
    if (!Listen(m_Acceptor, "gateway", host, port, error)) {
        return false;
    }
    m_Port = m_Acceptor.local_endpoint().port();
    m_GameThread = std::thread([this] {
        NameThisThread("rb-game");
        m_GameIo.run();
    });
    Accept();
    for (size_t i = 0; i < m_Threads.size(); ++i) {
        IoThread& t = *m_Threads[i];
        Sweep(t);
        t.Thread = std::thread([io = &t.Io, name = "rb-io-" + std::to_string(i)] {
            NameThisThread(name.c_str());
            io->run();
        });
    }
    return true;
}

void Gateway::Stop() {
    if (m_Threads.empty() || !m_Threads.front()->Thread.joinable()) {
        return;
    }
    // Set before anything is posted, so that a session accepted meanwhile is refused by its thread.
    m_Stopping = true;
    asio::post(m_Threads.front()->Io, [this] {
        std::error_code ec;
        m_Acceptor.close(ec);
        m_AcceptRetry.cancel();
    });
    for (auto& t : m_Threads) {
        asio::post(t->Io, [t = t.get()] {
            t->SweepTimer.cancel();
            std::vector<std::shared_ptr<GatewaySession>> all;
            for (auto& [raw, s] : t->Sessions) {
                all.push_back(s);
            }
            for (auto& s : all) {
                s->Close();
            }
        });
        // Each thread ends once its sessions' last handlers have run.
        t->Work.reset();
    }
    for (auto& t : m_Threads) {
        t->Thread.join();
    }
    // Last: the sessions' closes hand the game their departures.
    m_GameWork.reset();
    m_GameThread.join();
}

void Gateway::Accept() {
    IoThread& home = *m_Threads[m_NextThread++ % m_Threads.size()];
    m_Acceptor.async_accept(home.Io, [this, &home](std::error_code ec, asio::ip::tcp::socket socket) {
        if (ec) {
            if (!m_Acceptor.is_open() || m_Stopping) {
                return;
            }
            // Out of descriptors (or memory) the pending connection stays queued and the next accept fails at
            // once: retrying straight away would spin. Waiting lets closing sessions free what is short.
            m_FailedAccepts.fetch_add(1);
            if (!m_AcceptFailing) {
                spdlog::error("gateway: accepting connections fails ({}); retrying every {} ms until it works",
                              ec.message(), kAcceptRetry.count());
                m_AcceptFailing = true;
            }
            m_AcceptRetry.expires_after(kAcceptRetry);
            m_AcceptRetry.async_wait([this](std::error_code waitEc) {
                if (!waitEc && !m_Stopping) {
                    Accept();
                }
            });
            return;
        }
        if (m_AcceptFailing) {
            spdlog::info("gateway: accepting connections again");
            m_AcceptFailing = false;
        }
        if (m_Stopping) {
            // Accepted just before Stop closed the acceptor: a session now would keep its thread alive.
            socket.close(ec);
            return;
        }
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        auto s = std::make_shared<GatewaySession>(*this, home, std::move(socket), m_Clock.NowMs());
        asio::post(home.Io, [this, &home, s] {
            if (m_Stopping) {
                s->Close(); // Stop has closed this thread's sessions already, or is about to without this one
                return;
            }
            home.Sessions[s.get()] = s;
            s->Start();
        });
        Accept();
    });
}

void Gateway::Sweep(IoThread& t) {
    t.SweepTimer.expires_after(kSweepInterval);
    t.SweepTimer.async_wait([this, &t](std::error_code ec) {
        // A wait that had already expired when Stop cancelled it still arrives without an error; re-arming
        // it then would keep the io thread running for ever.
        if (ec || m_Stopping) {
            return;
        }
        const int64_t now = m_Clock.NowMs();
        if (&t == m_Threads.front().get()) {
            ToGame([this] { m_Game.Tick(); });
        }
        std::vector<std::shared_ptr<GatewaySession>> silent;
        std::vector<std::shared_ptr<GatewaySession>> unverified;
        for (auto& [raw, s] : t.Sessions) {
            if (now - s->LastReceiveMs() > m_Settings.HeartbeatTimeoutMs) {
                silent.push_back(s);
            } else if (!s->Verified() && now - s->OpenedMs() > m_Settings.VerifyTimeoutMs) {
                // Heartbeats alone would keep it open for ever without it ever being a player.
                unverified.push_back(s);
            }
        }
        for (auto& s : silent) {
            spdlog::info("gateway: player {} silent for {} ms; closing", s->PlayerId(), now - s->LastReceiveMs());
            s->Close();
        }
        for (auto& s : unverified) {
            spdlog::info("gateway: a connection not verified after {} ms; closing", now - s->OpenedMs());
            s->Close();
        }
        Sweep(t);
    });
}

void Gateway::ToGame(std::function<void()> work) {
    m_Rounds.Push(std::move(work));
}

void Gateway::RunGame(std::vector<std::function<void()>>& round) {
    for (size_t begin = 0; begin < round.size(); begin += kMaxBatch) {
        const size_t end = std::min(round.size(), begin + kMaxBatch);
        std::lock_guard lock(m_GameMutex);
        m_InBatch = true;
        m_Game.HoldCommits();
        for (size_t i = begin; i < end; ++i) {
            round[i]();
        }
        m_Game.Commit();
        ShipMail();
        m_InBatch = false;
        m_Game.Upkeep();
    }
}

Gateway::Route Gateway::RouteTo(const std::shared_ptr<GatewaySession>& s) {
    return {s, s->Home().Index, 0};
}

Gateway::Route Gateway::Unlist(uint64_t playerId) {
    auto it = m_ByPlayer.find(playerId);
    Route to = std::move(it->second);
    m_ByPlayer.erase(it);
    to.KeptIn = m_MailBatch;
    m_Outgoing[to.Thread].Keep.push_back(to.Session);
    return to;
}

void Gateway::Post(Route& to, Frame::Bytes frame) {
    Mail& mail = m_Outgoing[to.Thread];
    if (to.KeptIn != m_MailBatch && to.KeptIn != kKeptByTable) {
        to.KeptIn = m_MailBatch;
        mail.Keep.push_back(to.Session);
    }
    mail.Letters.push_back({to.Session.get(), std::move(frame)});
    if (!m_InBatch) {
        ShipMail();
    }
}

void Gateway::ShipMail() {
    for (size_t i = 0; i < m_Outgoing.size(); ++i) {
        Mail& out = m_Outgoing[i];
        if (out.Letters.empty() && out.Keep.empty()) {
            continue;
        }
        IoThread& t = *m_Threads[i];
        bool post = false;
        {
            std::lock_guard lock(t.MailMutex);
            if (t.Inbox.Letters.empty()) {
                std::swap(t.Inbox, out);
            } else {
                t.Inbox.Letters.insert(t.Inbox.Letters.end(), std::make_move_iterator(out.Letters.begin()),
                                       std::make_move_iterator(out.Letters.end()));
                t.Inbox.Keep.insert(t.Inbox.Keep.end(), std::make_move_iterator(out.Keep.begin()),
                                    std::make_move_iterator(out.Keep.end()));
            }
            post = !t.MailPosted;
            t.MailPosted = true;
        }
        out.Clear();
        if (post) {
            asio::post(t.Io, [this, &t] { ReadMail(t); });
        }
    }
    ++m_MailBatch;
}

void Gateway::ReadMail(IoThread& t) {
    {
        std::lock_guard lock(t.MailMutex);
        std::swap(t.Reading, t.Inbox);
        t.MailPosted = false;
    }
    for (Letter& l : t.Reading.Letters) {
        if (l.Bytes) {
            l.To->Send(std::move(l.Bytes));
        } else {
            l.To->CloseAfterFlush();
        }
    }
    t.Reading.Clear();
}

void Gateway::MarkDirty(IoThread& t, std::shared_ptr<GatewaySession> s) {
    t.Dirty.push_back(std::move(s));
    if (t.FlushArmed) {
        return;
    }
    t.FlushArmed = true;
    // The tick starts with the first frame it gathers, so a lone answer waits at most one interval.
    if (m_Settings.FlushIntervalMs <= 0) {
        asio::post(t.Io, [this, &t] { FlushDirty(t); });
        return;
    }
    t.FlushTimer.expires_after(std::chrono::milliseconds(m_Settings.FlushIntervalMs));
    t.FlushTimer.async_wait([this, &t](std::error_code) { FlushDirty(t); });
}

void Gateway::FlushDirty(IoThread& t) {
    t.FlushArmed = false;
    t.Flushing.swap(t.Dirty);
    for (auto& s : t.Flushing) {
        s->Flush();
    }
    t.Flushing.clear();
}

void Gateway::Deliver(uint64_t playerId, const Frame::Bytes& frame) {
    auto it = m_ByPlayer.find(playerId);
    if (it != m_ByPlayer.end()) {
        Post(it->second, frame);
    }
}

void Gateway::OnFrame(const std::shared_ptr<GatewaySession>& s, uint16_t id, std::string_view body) {
    std::shared_ptr<const google::protobuf::Message> msg = Frame::Decode(id, body);
    if (!msg) {
        spdlog::warn("gateway: undecodable frame (id {}) from player {}; closing", id, s->PlayerId());
        s->Close();
        return;
    }
    if (id == ptm::Cmd_ClientVertifyReq) {
        // Once per connection; what follows it goes to the game, which knows whether it was taken.
        if (!s->VerifyAsked()) {
            s->SetVerifyAsked();
            ToGame([this, s, msg] { Verify(s, static_cast<const ptm::ClientVertifyReq&>(*msg)); });
        }
        return;
    }
    if (!s->VerifyAsked()) {
        if (s->MayLog()) {
            spdlog::info("gateway: message {} before verification ignored", id);
        }
        return;
    }
    if (!GameState::Takes(id)) {
        if (s->MayLog()) {
            spdlog::info("gateway: message {} is not a request; ignored", id);
        }
        return;
    }
    ToGame([this, s, id, msg] {
        // 0 when the verification was refused; the connection is closing then.
        if (const uint64_t pid = s->PlayerId(); pid != 0) {
            m_Game.Handle(pid, id, *msg);
        }
    });
}

void Gateway::Verify(const std::shared_ptr<GatewaySession>& s, const ptm::ClientVertifyReq& req) {
    const uint64_t uid = req.uid();
    if (!m_Tokens.Consume(uid, req.token()) || !m_Game.HasPlayer(uid)) {
        spdlog::warn("gateway: verification of player {} refused", uid);
        ptm::ServerError err;
        err.set_errcode(ptm::InValidRequest);
        Route to = RouteTo(s);
        Post(to, Frame::Encode(ptm::Cmd_ServerError, err));
        Post(to, nullptr);
        return;
    }
    const bool again = m_ByPlayer.count(uid) != 0;
    if (again) {
        // The newer login wins; the older connection is told and closed.
        m_Game.Disconnect(uid);
    }
    // Held frames find their connection by player when they are committed: those made for an earlier
    // connection of this player (leaving its cell) go out now, before the table names this one.
    m_Game.Commit();
    m_Game.HoldCommits();
    if (again) {
        Route previous = Unlist(uid);
        Post(previous, Frame::Encode(ptm::Cmd_UserDuplicateLoginNotify, ptm::UserDuplicateLoginNotify()));
        // It no longer stands for the player, so its close must not take the new connection's pawn out.
        previous.Session->SetPlayerId(0);
        Post(previous, nullptr);
    }
    s->SetPlayerId(uid);
    Route to = RouteTo(s);
    to.KeptIn = kKeptByTable;
    m_ByPlayer[uid] = std::move(to);
    m_Game.Connect(uid, req.source());
}

void Gateway::Drop(uint64_t playerId) {
    if (m_ByPlayer.count(playerId) == 0) {
        return;
    }
    Route gone = Unlist(playerId);
    gone.Session->SetPlayerId(0); // its close must not tell the game of a departure
    Post(gone, nullptr);
}

void Gateway::OnClosed(const std::shared_ptr<GatewaySession>& s) {
    s->Home().Sessions.erase(s.get());
    if (!s->VerifyAsked()) {
        return;
    }
    ToGame([this, s] {
        const uint64_t pid = s->PlayerId();
        auto it = m_ByPlayer.find(pid);
        if (pid != 0 && it != m_ByPlayer.end() && it->second.Session == s) {
            Unlist(pid);
            m_Game.Disconnect(pid);
        }
    });
}

} // namespace rb::server
