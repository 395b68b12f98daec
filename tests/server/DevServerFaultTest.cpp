// The server's faults found from outside, each tried again as it was found: a locked database, a debug
// command from an ordinary client, slow and hostile peers of both services, running out of descriptors.
#include "ServerFixture.h"
#include "tools/loadbot/LoadBot.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "common.pb.h"
#include "game.pb.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <netinet/in.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace rb::server::test {
namespace {

// Every line the server logs while it lives. Installed while no server runs, since the server's threads log
// through the same logger.
class ServerLog {
public:
    ServerLog() { spdlog::default_logger()->sinks().push_back(m_Sink); }
    ~ServerLog() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_Sink), sinks.end());
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& line : m_Sink->last_formatted()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_Sink =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(100000);
};

class ServerFaults : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Stop();
        m_Db = std::filesystem::temp_directory_path() /
               ("rb-faults-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        RemoveDb();
        Settings.DatabasePath = m_Db.string();
        Settings.DatabaseBusyTimeoutMs = 100;
        Log = std::make_unique<ServerLog>();
        Start();
    }
    void TearDown() override {
        ServerFixture::TearDown();
        Log.reset();
        RemoveDb();
    }
    void Restart() {
        Stop();
        Start();
    }
    void RemoveDb() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(m_Db.string() + suffix);
        }
    }

    // Another connection holding the write lock, as a backup or an operator's shell would.
    struct Lock {
        sqlite3* Db = nullptr;
        explicit Lock(const std::string& path) {
            EXPECT_EQ(sqlite3_open(path.c_str(), &Db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        void Release() {
            if (Db) {
                sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(Db);
                Db = nullptr;
            }
        }
        ~Lock() { Release(); }
    };

    std::filesystem::path m_Db;
    std::unique_ptr<ServerLog> Log;
};

TEST_F(ServerFaults, ALoginThatCannotBeStoredGetsNoTokenAndNoOtherPlayersId) {
    const TestPlayer first = Connect("first");
    {
        Lock lock(m_Db.string());
        int status = 0;
        const auto reply = PostLogin("second", Settings.LoginPassword, "1.0.0", status);
        EXPECT_EQ(status, 503);
        EXPECT_EQ(reply.value("Token", std::string("x")), "");
        EXPECT_EQ(reply.value("UID", uint64_t{1}), 0u);
    }
    int status = 0;
    const auto reply = PostLogin("second", Settings.LoginPassword, "1.0.0", status);
    EXPECT_EQ(status, 200);
    const uint64_t second = reply.value("UID", uint64_t{0});
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first.Uid);
    // Stored under its own id: the same id after a restart.
    Restart();
    EXPECT_EQ(PostLogin("second", Settings.LoginPassword, "1.0.0", status).value("UID", uint64_t{0}), second);
}

TEST_F(ServerFaults, AGameWriteThatCannotBeStoredIsRefusedAndChangesNothing) {
    TestPlayer p = Join("A1", "甲乙");
    const float money = Money(p);
    {
        Lock lock(m_Db.string());
        p.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
        const auto refused = p.Net->Await<ptm::ServerError>(ptm::Cmd_ServerError);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->errcode(), ptm::UnkownError);
        EXPECT_FALSE(p.Net->Has(ptm::Cmd_AdRewardResp));
        // Reads go on while the database is locked.
        ptm::RankBoardReq rank;
        p.Net->Send(ptm::Cmd_RankBoardReq, rank);
        EXPECT_TRUE(p.Net->Await(ptm::Cmd_RankBoardResp));
    }
    EXPECT_FLOAT_EQ(Money(p), money);
    p.Net.reset();
    Restart();
    const TestPlayer again = Connect("A1");
    EXPECT_FLOAT_EQ(MoneyOf(again.Props), money);
    EXPECT_EQ(std::get<uint32_t>(again.Props.at("AdRewardTimes")), 0u);
}

TEST_F(ServerFaults, AShortLockIsWaitedOut) {
    Stop();
    Settings.DatabaseBusyTimeoutMs = 3000;
    Start();
    Lock lock(m_Db.string());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.Release();
    });
    int status = 0;
    const auto reply = PostLogin("patient", Settings.LoginPassword, "1.0.0", status);
    release.join();
    EXPECT_EQ(status, 200);
    EXPECT_NE(reply.value("UID", uint64_t{0}), 0u);
}

TEST_F(ServerFaults, DebugCommandsAreRefusedUnlessTheServerTakesThem) {
    Stop();
    Settings.DebugCommands = false;
    Start();
    TestPlayer p = Connect("minter");
    const float money = MoneyOf(p.Props);
    Debug(p, "Money");
    Debug(p, "SetPos", 5);
    Debug(p, "\x1b]0;x\a\u009b2J\u202Eab");
    ASSERT_TRUE(p.Net->Sync());
    p.Net.reset();
    const TestPlayer again = Connect("minter");
    EXPECT_FLOAT_EQ(MoneyOf(again.Props), money);
    EXPECT_EQ(std::get<uint32_t>(again.Props.at("GridNode")), std::get<uint32_t>(p.Props.at("GridNode")));
    EXPECT_EQ(Log->Count("debug command \"Money\" refused for player " + std::to_string(p.Uid)), 1);
    // The command is the sender's text: its line shows it escaped, so it can neither write to the operator's
    // terminal (ESC, OSC, BEL, a C1 CSI) nor turn the line around (U+202E).
    EXPECT_EQ(Log->Count("debug command \"\\x1b]0;x\\x07\\u009b2J\\u202eab\" refused"), 1);
}

TEST_F(ServerFaults, UnverifiedConnectionsAreClosedAndTheirFaultsLoggedAFewTimes) {
    TestClient idle(GatewayPort);
    for (int i = 0; i < 200; ++i) {
        idle.Send(ptm::Cmd_HeartBeat, ptm::HeartBeat());
    }
    // Heartbeats are no verification: the deadline counts from the connection.
    Clock->Advance(Settings.VerifyTimeoutMs / 2);
    idle.Send(ptm::Cmd_HeartBeat, ptm::HeartBeat());
    EXPECT_FALSE(idle.AwaitClosed(std::chrono::milliseconds(300)));
    // Far past it, whenever the server took the connection.
    Clock->Advance(Settings.VerifyTimeoutMs * 2);
    EXPECT_TRUE(idle.AwaitClosed());
    EXPECT_LE(Log->Count("before verification ignored"), 10);
    EXPECT_EQ(Log->Count("further warnings are dropped"), 1);
}

// A raw connection to the login service that sends its request a byte at a time, and connects again when cut.
struct SlowPeer {
    explicit SlowPeer(uint16_t port) : Port(port) { Open(); }
    ~SlowPeer() { ::close(Fd); }
    void Open() {
        Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(Port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        At = 0;
    }
    void Trickle(const std::string& request) {
        char c = 0;
        const ssize_t got = ::recv(Fd, &c, 1, MSG_DONTWAIT);
        const bool cut = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (cut || ::send(Fd, request.data() + At % request.size(), 1, MSG_NOSIGNAL) != 1) {
            ::close(Fd);
            Open();
            return;
        }
        ++At;
    }
    uint16_t Port;
    int Fd = -1;
    size_t At = 0;
};

// Each peer holds a connection for as long as the deadline lets it and is back at once: a service that gave
// each connection a thread of a fixed pool had every thread held, and logins waited their turn behind them.
TEST_F(ServerFaults, LoginsGoOnWhile200PeersFromOneAddressTrickleBytesAndReconnect) {
    Stop();
    Settings.LoginConnectionTimeoutMs = 1000;
    Start();
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string request =
            "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x');
        std::vector<std::unique_ptr<SlowPeer>> peers;
        for (int i = 0; i < 200; ++i) {
            peers.push_back(std::make_unique<SlowPeer>(LoginPort));
        }
        while (!done) {
            for (auto& peer : peers) {
                peer->Trickle(request);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Past the deadline, so that peers are being cut and are coming back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int served = 0;
    for (int i = 0; i < 36; ++i) {
        int status = 0;
        const auto reply = PostLogin("patient" + std::to_string(i), Settings.LoginPassword, "1.0.0", status);
        served += status == 200 && !reply.value("Token", std::string()).empty() ? 1 : 0;
    }
    done = true;
    trickle.join();
    EXPECT_EQ(served, 36);
}

TEST_F(ServerFaults, OutOfDescriptorsTheGatewayWaitsAndLogsOnceThenAcceptsAgain) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Every descriptor taken but one, which the peer's own socket then takes.
    std::vector<int> filler;
    for (int fd; (fd = ::dup(0)) >= 0;) {
        filler.push_back(fd);
    }
    ASSERT_FALSE(filler.empty());
    ::close(filler.back());
    filler.pop_back();
    const auto from = std::chrono::steady_clock::now();
    auto early = std::make_unique<TestClient>(GatewayPort);
    ASSERT_TRUE(early->Connected());

    // Three failed accepts, however slow the machine: the gateway waits 100 ms before each retry, where a
    // loop that retried at once would fail thousands of times in the same span.
    const auto deadline = from + std::chrono::seconds(10);
    while (Server->FailedAccepts() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const uint64_t failed = Server->FailedAccepts();
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    for (int fd : filler) {
        ::close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_GE(failed, 3u);
    EXPECT_LE(static_cast<double>(failed), 2 + 20 * span) << "the accept loop spins";
    EXPECT_EQ(Log->Count("accepting connections fails"), 1);

    // The connection that waited is taken once descriptors are free, and so are new ones.
    ptm::ClientVertifyReq req;
    req.set_uid(1);
    req.set_token("no such token");
    early->Send(ptm::Cmd_ClientVertifyReq, req);
    EXPECT_TRUE(early->Await(ptm::Cmd_ServerError));
    TestPlayer later = Connect("later");
    EXPECT_TRUE(later.Net->Sync());
}

TEST_F(ServerFaults, TheLoadBotCountsTheConnectionsItLoses) {
    LoadBotOptions o;
    o.LoginPort = LoginPort;
    o.Connections = 3;
    o.Seconds = 2;
    o.BoardPath = Settings.BoardPath;
    // Once every bot is in its cell, each loses its connection with the server.
    o.OnMeasuring = [this] { Server->Stop(); };
    const auto report = LoadBot(o).Run();
    EXPECT_EQ(report.Connected, 3) << report.Text();
    EXPECT_GE(report.Errors, 3) << report.Text();
    EXPECT_EQ(report.ExitStatus(), 1) << "a run that reports errors fails";
}

} // namespace
} // namespace rb::server::test
