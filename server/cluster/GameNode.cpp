#include "server/cluster/GameNode.h"

#include "server/DevServer.h"
#include "server/cluster/ClusterSubjects.h"
#include "server/game/Board.h"
#include "server/game/GameState.h"
#include "server/store/Storage.h"

#include <cstring>
#include <pthread.h>
#include <spdlog/spdlog.h>

namespace rb::server {

namespace {
constexpr int kTickMs = 100;
} // namespace

GameNode::GameNode(ServerSettings settings, std::shared_ptr<const IClock> clock)
    : m_Settings(std::move(settings)), m_Clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      m_ToGateway(static_cast<uint32_t>(m_Settings.ClusterNode)) {}

GameNode::~GameNode() {
    Stop();
}

bool GameNode::Start() {
    spdlog::default_logger();
    if (m_Settings.BoardPath.empty()) {
        m_Settings.BoardPath = DevServer::DefaultAssetRoot() + "/Scenes/Main.stage";
    }
    auto fail = [this](const std::string& why) {
        m_Error = why;
        spdlog::error("game node {}: {}", m_Settings.ClusterNode, why);
        return false;
    };
    if (!Storage::IsServerAddress(m_Settings.DatabasePath)) {
        return fail("a cluster's game process needs a postgresql:// database");
    }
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
    m_Game = std::make_unique<GameState>(m_Settings, *m_Board, *m_Storage, *m_Clock, *this);
    m_Game->AddAiPlayers(m_Settings.AiPlayers);
    if (!m_Nats.Connect(m_Settings.NatsUrl, error)) {
        return fail(error);
    }
    const uint32_t me = static_cast<uint32_t>(m_Settings.ClusterNode);
    const bool subscribed =
        m_Nats.Subscribe(
            ClusterSubjects::Node(me), [this](std::string_view data, const std::string&) { OnBatch(data); }, error) &&
        m_Nats.Subscribe(
            ClusterSubjects::kShared,
            [this, me](std::string_view data, const std::string&) {
                // u32 sender, then the changes; a process's own come back to it and are skipped.
                uint32_t sender = 0;
                if (data.size() < 4) {
                    return;
                }
                std::memcpy(&sender, data.data(), 4);
                auto changes = SharedChanges::Decode(data.substr(4));
                if (sender == me) {
                    return;
                }
                if (!changes) {
                    spdlog::warn("game node {}: shared changes from {} do not read; dropped", me, sender);
                    return;
                }
                ToGame([this, c = std::move(*changes)] { m_Game->Learn(c); });
            },
            error) &&
        m_Nats.Subscribe(
            ClusterSubjects::kRegister,
            [this](std::string_view data, const std::string& reply) {
                ToGame([this, key = std::string(data), reply] {
                    const auto id = m_Game->RegisterUser(key);
                    // The new player's row is stored by now; the other processes learn of it with the round.
                    m_Nats.Publish(reply, id ? std::to_string(*id) : std::string());
                });
            },
            error, "register");
    if (!subscribed) {
        return fail(error);
    }
    // Its own thread: a long round (thousands of arrivals at once) must not look like a dead process.
    m_AliveThread = std::thread([this] {
        std::unique_lock lock(m_AliveMutex);
        while (!m_AliveCv.wait_for(lock, std::chrono::milliseconds(kAliveMs), [this] { return m_AliveStop; })) {
            m_Nats.Publish(ClusterSubjects::kAlive, std::to_string(m_Settings.ClusterNode));
        }
    });
    m_Thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "rb-game");
        m_Io.run();
    });
    asio::post(m_Io, [this] { Every(m_TickTimer, kTickMs, [this] { ToGame([this] { m_Game->Tick(); }); }); });
    spdlog::info("game node {} of {} serving", m_Settings.ClusterNode, m_Settings.ClusterNodes);
    return true;
}

void GameNode::Stop() {
    if (!m_Thread.joinable()) {
        return;
    }
    asio::post(m_Io, [this] {
        m_Stopping = true;
        m_TickTimer.cancel();
    });
    m_Work.reset();
    m_Thread.join();
    {
        std::lock_guard lock(m_AliveMutex);
        m_AliveStop = true;
    }
    m_AliveCv.notify_all();
    m_AliveThread.join();
    m_Nats.Close();
    m_Game.reset();
    m_Storage.reset();
}

void GameNode::Every(asio::steady_timer& timer, int ms, std::function<void()> work) {
    timer.expires_after(std::chrono::milliseconds(ms));
    timer.async_wait([this, &timer, ms, work = std::move(work)](std::error_code ec) mutable {
        if (ec || m_Stopping) {
            return;
        }
        work();
        Every(timer, ms, std::move(work));
    });
}

void GameNode::OnBatch(std::string_view data) {
    auto records = std::make_shared<std::vector<std::function<void()>>>();
    uint32_t sender = 0;
    const bool whole = RouteBatch::Read(data, sender, [&](const RouteBatch::Record& r) {
        const uint64_t pid = r.Player;
        switch (r.Type) {
        case RouteBatch::Connect:
            records->push_back([this, pid, source = r.Value] { m_Game->Connect(pid, source); });
            break;
        case RouteBatch::Disconnect:
            records->push_back([this, pid] { m_Game->Disconnect(pid); });
            break;
        case RouteBatch::Request: {
            const auto id = static_cast<uint16_t>(r.Value);
            std::shared_ptr<const google::protobuf::Message> msg = Frame::Decode(id, r.Bytes);
            if (msg) {
                records->push_back([this, pid, id, msg] { m_Game->Handle(pid, id, *msg); });
            }
            break;
        }
        default:
            break;
        }
    });
    if (!whole) {
        spdlog::warn("game node {}: a batch from the gateway does not read to its end", m_Settings.ClusterNode);
    }
    ToGame([records] {
        for (auto& work : *records) {
            work();
        }
    });
}

void GameNode::ToGame(std::function<void()> work) {
    m_Rounds.Push(std::move(work));
}

void GameNode::RunRound(std::vector<std::function<void()>>& round) {
    m_Game->HoldCommits();
    for (auto& work : round) {
        work();
    }
    const bool stored = m_Game->Commit();
    Ship();
    if (stored) {
        const SharedChanges changes = m_Game->TakeShared();
        if (!changes.Empty()) {
            std::string out(4, '\0');
            const auto me = static_cast<uint32_t>(m_Settings.ClusterNode);
            std::memcpy(out.data(), &me, 4);
            out += changes.Encode();
            m_Nats.Publish(ClusterSubjects::kShared, out);
        }
    }
    m_Game->Upkeep();
}

void GameNode::Deliver(uint64_t playerId, const Frame::Bytes& frame) {
    // Held with the round's others until the round is stored (nats-server takes messages up to 8 MB).
    m_ToGateway.AddDeliver(playerId, frame);
}

void GameNode::Ship() {
    if (!m_ToGateway.Empty()) {
        m_Nats.Publish(ClusterSubjects::kGateway, m_ToGateway.Data());
        m_ToGateway.Clear();
    }
}

} // namespace rb::server
