#include "ServerFixture.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "wireOrder.pb.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rb::server::test {
namespace {

// ringboard-server in a process of its own, so that it can be killed outright.
class ServerProcess {
public:
    ~ServerProcess() { Kill(); }

    // Starts it on free ports with the database file; false with the reason when it does not come up.
    bool Spawn(const std::string& db, std::string& error) {
        m_Out = db + ".out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A file, not a pipe: nobody has to keep reading what the server logs.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string exe = RB_SERVER_EXE;
        std::vector<std::string> args = {exe, "--login-port", "0", "--gateway-port",
                                         "0", "--db",         db,  "--debug-commands"};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_Pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_Pid = -1;
            error = "cannot start " + exe;
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_Out);
            std::string line;
            while (std::getline(in, line)) {
                if (line.rfind("login ", 0) == 0) {
                    LoginPort = PortOf(line);
                } else if (line.rfind("gateway ", 0) == 0) {
                    GatewayPort = PortOf(line);
                }
            }
            if (LoginPort != 0 && GatewayPort != 0) {
                return true;
            }
            if (int status = 0; waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(m_Out);
        std::stringstream text;
        text << in.rdbuf();
        error = "the server did not come up; it wrote: " + text.str();
        return false;
    }

    void Kill() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Pid = -1;
        }
        if (!m_Out.empty()) {
            std::filesystem::remove(m_Out);
        }
    }

    uint16_t LoginPort = 0;
    uint16_t GatewayPort = 0;

private:
    static uint16_t PortOf(const std::string& line) {
        return static_cast<uint16_t>(std::atoi(line.c_str() + line.rfind(':') + 1));
    }

    pid_t m_Pid = -1;
    std::string m_Out;
};

// What the first run committed, to be found again after the restart.
struct Committed {
    uint64_t OwnerUid = 0;
    uint64_t OtherUid = 0;
    float OwnerMoney = 0;
    std::vector<TestPlayer> Open; // connections left open until the server goes
};

class Restart : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Path = (std::filesystem::temp_directory_path() /
                ("rb-server-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                   .string();
        RemoveDatabase();
        Settings.DatabasePath = Path;
        House = NodeOf(ptm::Build);
    }

    void TearDown() override {
        ServerFixture::TearDown();
        RemoveDatabase();
    }

    void RemoveDatabase() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(Path + suffix);
        }
    }

    // Buys a house and shares, watches an ad; every request answered before this returns.
    Committed Play() {
        Committed c;
        TestPlayer owner = Join("OWNER", "房东");
        TestPlayer other = Join("OTHER", "房客");
        c.OwnerUid = owner.Uid;
        c.OtherUid = other.Uid;
        Place(owner, House);
        EXPECT_EQ(Into(owner, House).event(), ptm::ForSaleBuild);
        ptm::BuyHouseReq buy;
        buy.set_nodeid(House);
        owner.Net->Send(ptm::Cmd_BuyHouseReq, buy);
        const auto bought = owner.Net->Await<ptm::BuyHouseResp>(ptm::Cmd_BuyHouseResp);
        EXPECT_TRUE(bought && bought->err() == ptm::NoneError);
        ptm::BuyStockReq stock;
        stock.set_stockid(c.OtherUid);
        stock.set_count(5);
        owner.Net->Send(ptm::Cmd_BuyStockReq, stock);
        const auto deal = owner.Net->Await<ptm::DealStockResp>(ptm::Cmd_DealStockResp);
        EXPECT_TRUE(deal && deal->err() == ptm::NoneError);
        owner.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
        EXPECT_TRUE(owner.Net->Await(ptm::Cmd_AdRewardResp));
        c.OwnerMoney = Money(owner);
        EXPECT_LT(c.OwnerMoney, Settings.StartMoney - BoardData->Node(House).Price + Settings.AdRewardMoney);
        c.Open.push_back(std::move(owner));
        c.Open.push_back(std::move(other));
        return c;
    }

    void ExpectAfterRestart(const Committed& c) {
        TestPlayer owner = Connect("OWNER");
        EXPECT_EQ(owner.Uid, c.OwnerUid);
        EXPECT_EQ(std::get<std::string>(owner.Props.at("Name")), "房东");
        EXPECT_FLOAT_EQ(MoneyOf(owner.Props), c.OwnerMoney);
        EXPECT_EQ(std::get<uint32_t>(owner.Props.at("AdRewardTimes")), 1u);
        EXPECT_EQ(std::get<uint32_t>(owner.Props.at("GridNode")), static_cast<uint32_t>(House));
        owner.Net->Send(ptm::Cmd_PlayerStockReq, ptm::PlayerStockReq());
        const auto holdings = owner.Net->Await<ptm::PlayerStockResp>(ptm::Cmd_PlayerStockResp);
        ASSERT_TRUE(holdings);
        ASSERT_EQ(holdings->items_size(), 1);
        EXPECT_EQ(holdings->items(0).stockid(), c.OtherUid);
        EXPECT_EQ(holdings->items(0).count(), 5);

        TestPlayer other = Join("OTHER", "房客2");
        EXPECT_EQ(other.Uid, c.OtherUid);
        Place(other, House);
        const auto rent = Into(other, House);
        EXPECT_EQ(rent.event(), ptm::PayRent);
        EXPECT_EQ(rent.owner(), c.OwnerUid);
    }

    std::string Path;
    int32_t House = 0;
};

TEST_F(Restart, CommittedStateSurvivesAStop) {
    Stop();
    Start();
    Committed c = Play();
    Stop();
    c.Open.clear();
    Start();
    ExpectAfterRestart(c);
}

TEST_F(Restart, ComputerPlayersComeBackAsTheOptionSays) {
    Stop();
    Settings.AiPlayers = 2;
    Start();
    Stop();
    Settings.AiPlayers = 1;
    Start();
    TestPlayer p = Connect("A1");
    p.Net->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto others = p.Net->Await<ptm::wire::EntityAOISInOrder>(ptm::Cmd_EntityAOIS);
    ASSERT_TRUE(others);
    ASSERT_EQ(others->data_size(), 1);
    ptm::EnterAOI ai;
    ASSERT_TRUE(ai.ParseFromString(others->data(0).value().substr(1)));
    EXPECT_EQ(ai.entitytype(), "PlayerAI");
    EXPECT_EQ(std::get<std::string>(ReadBlob(ai.propnum(), ai.properties()).at("Name")), "电脑1");
}

TEST_F(Restart, CommittedStateSurvivesAKill) {
    Stop();
    // The other process keeps wall-clock time; so does the server that reopens its database.
    Clock->Set(SystemClock().NowMs());
    ServerProcess killed;
    std::string error;
    ASSERT_TRUE(killed.Spawn(Path, error)) << error;
    LoginPort = killed.LoginPort;
    GatewayPort = killed.GatewayPort;
    Committed c = Play();
    killed.Kill(); // SIGKILL right after the last answer: nothing is flushed or closed
    c.Open.clear();
    Start();
    ExpectAfterRestart(c);
}

TEST(ServerCommandLine, HelpListsEveryOption) {
    FILE* out = popen((std::string(RB_SERVER_EXE) + " --help").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) {
        text.append(buf, n);
    }
    EXPECT_EQ(pclose(out), 0);
    for (const char* option : {"--settings", "--host", "--login-port", "--gateway-port", "--db", "--seed",
                               "--ai-players", "--board", "--cell-capacity", "--debug-commands"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option << " missing from:\n" << text;
    }
}

} // namespace
} // namespace rb::server::test
