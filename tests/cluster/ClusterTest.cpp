// Two game processes and a gateway on the cluster's PostgreSQL and NATS, each a process of its own, played
// through the gateway as clients play.
#include "ClusterServices.h"
#include "ServerFixture.h"
#include "store/TestDatabase.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rb::server::test {
namespace {

// ringboard-server in a process of its own, waited for until it prints `ready`.
class Process {
public:
    ~Process() { Kill(SIGTERM); }

    bool Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& ready,
               std::string& error) {
        m_Out = out;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> all = {RB_SERVER_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_Pid, RB_SERVER_EXE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_Pid = -1;
            error = "cannot start the server";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(out);
            std::string line;
            while (std::getline(in, line)) {
                Lines.push_back(line);
                if (line.rfind(ready, 0) == 0) {
                    return true;
                }
            }
            Lines.clear();
            if (int status = 0; waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        error = "a cluster process did not come up; it wrote: " + text.str();
        return false;
    }

    void Kill(int signal) {
        if (m_Pid > 0) {
            ::kill(m_Pid, signal);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Pid = -1;
        }
    }

    // The port of the printed line that starts with `what`.
    uint16_t Port(const std::string& what) const {
        for (const auto& l : Lines) {
            if (l.rfind(what, 0) == 0) {
                return static_cast<uint16_t>(std::atoi(l.c_str() + l.rfind(':') + 1));
            }
        }
        return 0;
    }

    std::vector<std::string> Lines;

private:
    pid_t m_Pid = -1;
    std::string m_Out;
};

// One value of the cluster's database, as an operator's query would read it.
std::string Query(const std::string& address, const std::string& sql) {
    PGconn* c = PQconnectdb(address.c_str());
    std::string out;
    if (PGresult* r = PQexec(c, sql.c_str()); PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        out = PQgetvalue(r, 0, 0);
        PQclear(r);
    } else {
        ADD_FAILURE() << sql << ": " << PQerrorMessage(c);
        PQclear(r);
    }
    PQfinish(c);
    return out;
}

class Cluster : public ServerFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(ServicesNatsUrl().empty()) << "scripts/cluster-services has not started the services";
        Settings.Versions = {"1.0.0"};
        Settings.BoardPath = std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage";
        std::string error;
        BoardData = Board::Load(Settings.BoardPath, error);
        ASSERT_TRUE(BoardData) << error;
        Database = FreshDatabase("cluster");
        Work = std::filesystem::temp_directory_path() / ("rb-cluster-" + std::to_string(getpid()));
        std::filesystem::create_directories(Work);
        const std::string settings = (Work / "settings.json").string();
        {
            nlohmann::json j;
            j["DatabasePath"] = Database;
            j["NatsUrl"] = ServicesNatsUrl();
            j["ClusterNodes"] = 2;
            j["DebugCommands"] = true;
            j["Versions"] = Settings.Versions;
            j["BoardPath"] = Settings.BoardPath;
            j["NodeSilenceMs"] = 600;
            std::ofstream(settings) << j.dump();
            std::filesystem::permissions(settings,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(Nodes[n].Spawn({"--settings", settings, "--cluster-role", "game", "--node", std::to_string(n)},
                                       (Work / ("game-" + std::to_string(n) + ".log")).string(),
                                       "game node " + std::to_string(n) + " ready", error))
                << error;
        }
        ASSERT_TRUE(Door.Spawn(
            {"--settings", settings, "--cluster-role", "gateway", "--login-port", "0", "--gateway-port", "0"},
            (Work / "gateway.log").string(), "gateway ", error))
            << error;
        LoginPort = Door.Port("login ");
        GatewayPort = Door.Port("gateway ");
        // The gateway places arrivals among the processes it has heard from.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * 200));
        House = NodeOf(ptm::Build);
        Rent = BoardData->Node(House).Rent;
    }

    void TearDown() override {
        Door.Kill(SIGTERM);
        for (auto& n : Nodes) {
            n.Kill(SIGTERM);
        }
        std::filesystem::remove_all(Work);
        DropDatabase(Database);
    }

    // Two players placed in different processes: the second arrival goes to the process holding fewer.
    void JoinBoth() {
        A = Join("cluster-a", "alice");
        B = Join("cluster-b", "bob");
        // Not in one cell: a throw of one is not seen by the other.
        ASSERT_TRUE(Throw(A).has_value());
        Drain(A);
        EXPECT_FALSE(B.Net->Has(ptm::Cmd_ThrowDiceResp));
        Place(A, House);
    }

    // The owner buys the house it stands on.
    void Buy(TestPlayer& owner) {
        Place(owner, House);
        EXPECT_EQ(Into(owner, House).event(), ptm::ForSaleBuild);
        EXPECT_EQ(BuyHouse(owner, House).err(), ptm::NoneError);
    }

    // A price as the asker's process has it, once it shows `want` (the other process's trade reaches it a
    // moment after it is stored).
    float PriceSeen(TestPlayer& p, uint64_t stock, float want) {
        float price = -1;
        for (int i = 0; i < 100 && price != want; ++i) {
            price = PriceOf(p, stock);
            if (price != want) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return price;
    }

    std::string Database;
    std::filesystem::path Work;
    Process Nodes[2];
    Process Door;
    TestPlayer A, B;
    int32_t House = 0;
    float Rent = 0;
};

TEST_F(Cluster, PlayersInTwoProcessesSeeEachOthersRentAndTrades) {
    JoinBoth();
    Buy(A);
    const float aBefore = Money(A);

    // B's process pays the rent into the database; A's process moves it to A's money and tells A.
    Place(B, House);
    const auto paid = Into(B, House);
    EXPECT_EQ(paid.event(), ptm::PayRent);
    EXPECT_EQ(paid.owner(), A.Uid);
    EXPECT_EQ(paid.ownername(), "alice"); // the name as A's process set it
    EXPECT_EQ(paid.paymoney(), Rent);
    const auto told = A.Net->Await<ptm::MoneyFromOtherNotify>(ptm::Cmd_MoneyFromOtherNotify);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->othername(), "bob");
    EXPECT_EQ(told->money(), Rent);
    EXPECT_EQ(Money(A), aBefore + Rent);

    // B trades A's stock in its process; A's process shows the price B's trade made, and trades on from it.
    const auto bought = Deal(B, true, A.Uid, 20);
    ASSERT_EQ(bought.err(), ptm::NoneError);
    const float afterB = bought.stock().price();
    EXPECT_GT(afterB, 10.0f);
    EXPECT_EQ(PriceSeen(A, A.Uid, afterB), afterB);
    const auto again = Deal(A, true, A.Uid, 20);
    ASSERT_EQ(again.err(), ptm::NoneError);
    EXPECT_GT(again.stock().price(), afterB);
    EXPECT_EQ(PriceSeen(B, A.Uid, again.stock().price()), again.stock().price());

    // The database holds what both were told.
    const std::string a = std::to_string(A.Uid);
    const std::string b = std::to_string(B.Uid);
    EXPECT_EQ(Query(Database, "SELECT owner FROM houses WHERE node = " + std::to_string(House)), a);
    EXPECT_EQ(Query(Database, "SELECT count FROM holdings WHERE player = " + b + " AND stock = " + a), "20");
    EXPECT_EQ(std::stof(Query(Database, "SELECT money FROM players WHERE id = " + a)), Money(A));
    EXPECT_EQ(std::stof(Query(Database, "SELECT price FROM stocks WHERE id = " + a)), again.stock().price());
    EXPECT_EQ(Query(Database, "SELECT pending_rent FROM players WHERE id = " + a), "0");
}

TEST_F(Cluster, AProcessKilledMidGameLosesNothingItsPlayersWereTold) {
    JoinBoth();
    // B, in the second process: a house, shares and an ad's reward, each answered.
    Buy(B);
    ASSERT_EQ(Deal(B, true, A.Uid, 7).err(), ptm::NoneError);
    B.Net->Send(ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
    ASSERT_TRUE(B.Net->Await<ptm::AdRewardResp>(ptm::Cmd_AdRewardResp).has_value());
    const float told = Money(B);

    Nodes[1].Kill(SIGKILL);
    // The gateway finds the process silent and drops its players.
    EXPECT_TRUE(B.Net->AwaitClosed(std::chrono::seconds(5)));

    // Rent paid to B while nobody holds B waits in the database.
    Place(A, House);
    EXPECT_EQ(Into(A, House).event(), ptm::PayRent);

    // B logs in again and is placed in the live process, which finds everything B was told.
    B = Connect("cluster-b");
    EXPECT_EQ(MoneyOf(B.Props), told);
    B.Net->Send(ptm::Cmd_PlayerStockReq, ptm::PlayerStockReq());
    const auto holdings = B.Net->Await<ptm::PlayerStockResp>(ptm::Cmd_PlayerStockResp);
    ASSERT_TRUE(holdings.has_value());
    ASSERT_EQ(holdings->items_size(), 1);
    EXPECT_EQ(holdings->items(0).stockid(), A.Uid);
    EXPECT_EQ(holdings->items(0).count(), 7);
    B.Net->Send(ptm::Cmd_PlayerRentReq, ptm::PlayerRentReq());
    const auto rent = B.Net->Await<ptm::PlayerRentResp>(ptm::Cmd_PlayerRentResp);
    ASSERT_TRUE(rent.has_value());
    EXPECT_EQ(rent->money(), Rent);
    EXPECT_EQ(Money(B), told + Rent);

    // Now in one process with its owner, A pays B's house again and B is told at once.
    Place(A, (House + 1) % BoardData->Size());
    Place(A, House);
    EXPECT_EQ(Into(A, House).owner(), B.Uid);
    const auto note = B.Net->Await<ptm::MoneyFromOtherNotify>(ptm::Cmd_MoneyFromOtherNotify);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->money(), Rent);
}

} // namespace
} // namespace rb::server::test
