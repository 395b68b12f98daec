#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "board/GridMap.h"
#include "engine/Application.h"
#include "engine/Transform.h"
#include "framework/entity/EntityComponent.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/ProcedureGame.h"

extern char** environ;

namespace rb::test {
namespace {

// A second client: the ringboard executable, headless, logging in at the test's server; its play log is
// collected as it prints.
class ClientProcess {
public:
    ClientProcess(const std::string& login, const std::string& device, const std::string& dataDir) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {RB_RINGBOARD, "--headless", "--login", login,        "--device-id",
                                         device,       "--data-dir", dataDir,   "--language", "ChineseSimplified"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // No sound hardware on a test machine.
        std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
        for (char** at = environ; *at != nullptr; ++at) {
            env.emplace_back(*at);
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        if (posix_spawn(&m_Pid, RB_RINGBOARD, &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_Reader = std::thread([this, fd = out[0]] {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                std::lock_guard lock(m_Mutex);
                m_Output.append(buffer, static_cast<std::size_t>(n));
            }
            close(fd);
        });
    }
    ~ClientProcess() { Stop(); }

    // Quits as Ctrl-C does, and waits for the process to end.
    void Stop() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGINT);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Pid = -1;
        }
        if (m_Reader.joinable()) {
            m_Reader.join();
        }
    }
    std::string Output() const {
        std::lock_guard lock(m_Mutex);
        return m_Output;
    }
    bool Printed(const std::string& text) const { return Output().find(text) != std::string::npos; }

private:
    pid_t m_Pid = -1;
    std::thread m_Reader;
    mutable std::mutex m_Mutex;
    std::string m_Output;
};

// Two players on one server: this process plays the first (device A) and acts, the executable plays the second
// (device B) and watches, and each tells what it sees.
class WorldE2E : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartServer();
    }
    void TearDown() override {
        m_Other.reset();
        GameFixture::TearDown();
    }

    // Logs in as the device, naming it first when it is new, and runs until its pawn stands on the board.
    void Play(const std::string& device, const std::string& name) {
        engine::Application::SetDeviceUniqueIdentifier(device);
        if (GameEntry::Base == nullptr) {
            StartClient();
        } else {
            GameEntry::Restart();
        }
        ASSERT_TRUE(RunUntil([] { return PanelShown() || LocalPawn() != nullptr; }, 20.0));
        if (PanelShown()) {
            EnterName(name);
        }
        ASSERT_TRUE(RunUntil([] { return LocalPawn() != nullptr; }, 20.0)) << Lines();
    }
    static PawnEntity* LocalPawn() {
        auto* game = GameEntry::Procedure != nullptr
                         ? dynamic_cast<ProcedureGame*>(GameEntry::Procedure->CurrentProcedure())
                         : nullptr;
        return game != nullptr && PlayerData::Instance() != nullptr
                   ? game->GetPawnEntity(PlayerData::Instance()->EntityId)
                   : nullptr;
    }
    static std::uint64_t LocalId() { return PlayerData::Instance()->EntityId; }
    // The remote pawn of this client's board with the name, or null.
    static PawnEntity* Remote(const std::string& name) {
        if (GameEntry::Entity == nullptr) {
            return nullptr;
        }
        for (framework::Entity* entity : GameEntry::Entity->GetAllLoadedEntities()) {
            auto* pawn = dynamic_cast<PawnEntity*>(entity->Logic());
            if (pawn != nullptr && !pawn->IsPlayer() && pawn->Property != nullptr && pawn->Property->Name == name) {
                return pawn;
            }
        }
        return nullptr;
    }
    // Throws the die, loaded to show `face`, for the local player and runs until its pawn has stopped and the
    // server has taken the node; answers the walk's start and end.
    std::pair<int, int> Throw(int face) {
        PawnEntity* pawn = LocalPawn();
        const std::size_t lines = m_Log.Lines().size();
        LoadDie(face);
        ClientAPI::Instance().RequestThrowDice();
        EXPECT_TRUE(RunUntil([&] { return pawn->IsMoving; })) << Lines();
        EXPECT_TRUE(RunUntil([&] { return !pawn->IsMoving; }, 20.0));
        static const std::regex walk(R"(pawn Player (\d+) walks (\d+) from node (\d+) to node (\d+))");
        std::smatch match;
        for (std::size_t i = lines; i < m_Log.Lines().size(); ++i) {
            if (std::regex_search(m_Log.Lines()[i], match, walk) && std::stoull(match[1]) == LocalId()) {
                const int start = std::stoi(match[3]);
                const int end = std::stoi(match[4]);
                EXPECT_EQ(std::stoi(match[2]), face);
                EXPECT_EQ(end, (start + face) % GridMap::Instance()->NodeCount());
                // The player entity asks about the node it stopped on; a plain pawn leaves that to the test.
                if (!RunUntil([] { return PlayerData::Instance()->Propertys.IsIntoNode; }, 2.0)) {
                    ClientAPI::Instance().RequestIntoNode(end);
                }
                EXPECT_TRUE(RunUntil([] { return PlayerData::Instance()->Propertys.IsIntoNode; }));
                EXPECT_EQ(PlayerData::Instance()->Propertys.GridNode, static_cast<std::uint32_t>(end));
                return {start, end};
            }
        }
        ADD_FAILURE() << "no walk of the local pawn\n" << Lines();
        return {0, 0};
    }
    bool OtherPrints(const std::string& text, double seconds = 20.0) {
        return RunUntil([&] { return m_Other->Printed(text); }, seconds);
    }

    std::unique_ptr<ClientProcess> m_Other;
};

TEST_F(WorldE2E, TwoPlayersSeeEachOtherWalkLeaveAndComeBackWhereTheyStood) {
    // Both devices get their names here first; the second then leaves for the executable to play it.
    Play("world-b", "乙方");
    Play("world-a", "甲方");
    // Houses on both stops, so nothing holds the pawn between the throws.
    const auto [start, end] = Throw(3);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    const std::uint64_t first = LocalId();

    m_Other = std::make_unique<ClientProcess>(m_Server->LoginAddress(), "world-b", (m_Folder / "other").string());
    ASSERT_TRUE(OtherPrints(" (mine) on node 0")) << m_Other->Output();
    EXPECT_TRUE(OtherPrints("pawn shown Player " + std::to_string(first) + " on node " + std::to_string(end)))
        << m_Other->Output();
    ASSERT_TRUE(RunUntil([] { return Remote("乙方") != nullptr; }, 20.0)) << Lines();
    EXPECT_EQ(Remote("乙方")->GetTransform()->Position(), GridMap::Instance()->GetNodePosition(0));

    // A throw here walks this pawn on the other board too, to the node the server took.
    const auto [again, there] = Throw(2);
    EXPECT_EQ(again, end);
    EXPECT_EQ(there, 5);
    const std::string walked = "pawn Player " + std::to_string(first) + " walks ";
    ASSERT_TRUE(OtherPrints(" from node " + std::to_string(end) + " to node " + std::to_string(there)))
        << m_Other->Output();
    EXPECT_TRUE(m_Other->Printed(walked)) << m_Other->Output();

    // Leaving takes the pawn off the other board; back on the same device it stands where it stopped.
    Play("world-a", "甲方");
    const std::uint64_t second = LocalId();
    EXPECT_NE(second, first);
    EXPECT_EQ(PlayerData::Instance()->Propertys.GridNode, static_cast<std::uint32_t>(there));
    EXPECT_EQ(LocalPawn()->GetTransform()->Position(), GridMap::Instance()->GetNodePosition(there));
    EXPECT_TRUE(OtherPrints("pawn hidden Player " + std::to_string(first) + " on node " + std::to_string(there)))
        << m_Other->Output();
    EXPECT_TRUE(OtherPrints("pawn shown Player " + std::to_string(second) + " on node " + std::to_string(there)))
        << m_Other->Output();

    // The other player quits: its pawn leaves this board.
    ASSERT_TRUE(RunUntil([] { return Remote("乙方") != nullptr; }, 20.0)) << Lines();
    m_Other->Stop();
    EXPECT_TRUE(RunUntil([] { return Remote("乙方") == nullptr; }, 20.0)) << Lines();
}

} // namespace
} // namespace rb::test
