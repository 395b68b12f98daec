#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TextFile.h"
#include "server/DevServer.h"
#include "support/InProcessServer.h"

namespace {

namespace fs = std::filesystem;
using rb::test::ReadTextFile;

std::size_t Count(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

// The shipped board with a jail of one second instead of twenty, so fifty turns pass quickly, and with
// `fine` (unless 0) in place of every fine: heavy enough, every player runs out of money on some turn, and then
// the advertisement offer comes.
fs::path WriteQuickBoard(const fs::path& folder, int fine) {
    nlohmann::json stage =
        nlohmann::json::parse(ReadTextFile(rb::server::DevServer::DefaultAssetRoot() + "/Scenes/Main.stage"));
    constexpr int FineEvent = 5;
    std::vector<nlohmann::json*> pending{&stage};
    while (!pending.empty()) {
        nlohmann::json* node = pending.back();
        pending.pop_back();
        if (node->is_object() && node->contains("Time1") && node->contains("Events")) {
            if ((*node)["Time1"].get<int>() > 1) {
                (*node)["Time1"] = 1;
            }
            const auto& events = (*node)["Events"];
            if (fine != 0 && std::find(events.begin(), events.end(), FineEvent) != events.end()) {
                (*node)["Money1"] = fine;
            }
        }
        if (node->is_structured()) {
            for (auto& child : *node) {
                pending.push_back(&child);
            }
        }
    }
    const fs::path board = folder / ("quick-" + std::to_string(fine) + ".stage");
    std::ofstream(board) << stage.dump();
    return board;
}

struct Pilot {
    std::string Persona;
    std::uint64_t Seed = 1;
    // The login service to play on; empty: the fixture's server.
    std::string Login;
    // Names the pilot's files; empty: its persona.
    std::string Name;
    std::string Log;
    int Status = -1;
};

// Clients as shipped, each at the controls of an autopilot, against in-process development servers on the
// quick board, all at once, as fast as the game goes. Each persona has a test of its own, so CTest runs them
// side by side; the fixture's server seats computer players where the other personas would be, so the trader
// has shares to buy.
class AutopilotE2E : public testing::Test {
protected:
    void SetUp() override {
        m_Folder = fs::temp_directory_path() / ("rb-e2e-" + std::to_string(::getpid()) + "-autopilot");
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        m_Server = StartServer("server.db", HeavyFine, {}, Companions);
    }
    void TearDown() override {
        m_Servers.clear();
        fs::remove_all(m_Folder);
    }

    static constexpr int HeavyFine = 3000;
    static constexpr int Companions = 3;

    rb::server::DevServer* StartServer(const std::string& database, int fine = 0, rb::server::FaultSettings faults = {},
                                       int aiPlayers = 0) {
        rb::server::ServerSettings settings = rb::test::LoopbackServerSettings();
        settings.Faults = std::move(faults);
        settings.AiPlayers = aiPlayers;
        settings.DatabasePath = (m_Folder / database).string();
        settings.BoardPath = WriteQuickBoard(m_Folder, fine).string();
        return m_Servers.emplace_back(rb::test::StartInProcessServer(settings)).get();
    }

    // Runs every pilot at once and waits for all of them; their logs stay in the build tree to be read.
    void Fly(std::vector<Pilot>& pilots, int turns) {
        std::string script;
        for (Pilot& pilot : pilots) {
            pilot.Name = pilot.Name.empty() ? pilot.Persona : pilot.Name;
            pilot.Login = pilot.Login.empty() ? m_Server->LoginAddress() : pilot.Login;
            const std::string& name = pilot.Name;
            script += "(" + std::string(RB_RINGBOARD) + " --headless --login " + pilot.Login + " --data-dir " +
                      (m_Folder / name).string() + " --device-id autopilot-" + name + " --log-file " +
                      Output(name, "log") + " --bot " + pilot.Persona + " --seed " + std::to_string(pilot.Seed) +
                      " --turns " + std::to_string(turns) + " --speed 20 --quit-after 240 > " + Output(name, "out") +
                      " 2>&1; echo $? > " + Status(name) + ") &\n";
        }
        const fs::path file = m_Folder / "fly.sh";
        std::ofstream(file) << script << "wait\n";
        // No sound hardware on a test machine; SDL's dummy driver keeps the mixer's timing. A client that logs
        // in elsewhere than its embedded server is told the advertising game id, as a deployment is.
        ASSERT_EQ(std::system(("SDL_AUDIODRIVER=dummy RINGBOARD_AD_GAME_ID=1000001 sh " + file.string()).c_str()), 0);
        for (Pilot& pilot : pilots) {
            pilot.Log = ReadTextFile(Output(pilot.Name, "log"));
            pilot.Status = std::atoi(ReadTextFile(Status(pilot.Name)).c_str());
        }
    }
    // One persona's fifty turns on the fixture's server, checked for what every persona must do; its log.
    std::string FlyFiftyTurns(const std::string& persona, std::uint64_t seed) {
        std::vector<Pilot> pilots{{persona, seed, "", "", ""}};
        Fly(pilots, 50);
        const Pilot& pilot = pilots[0];
        SCOPED_TRACE(persona + ": " + Output(pilot.Name, "log"));
        EXPECT_EQ(pilot.Status, 0);
        EXPECT_NE(pilot.Log.find("bot: 50 turns played"), std::string::npos);
        EXPECT_GE(Count(pilot.Log, "bot: press dice"), 50u);
        EXPECT_EQ(Count(pilot.Log, "\nerror: "), 0u);
        return pilot.Log;
    }
    std::string Status(const std::string& name) const { return (m_Folder / (name + ".status")).string(); }
    static std::string Output(const std::string& name, const std::string& kind) {
        return std::string(RB_E2E_OUTPUT) + "/autopilot-" + name + "." + kind;
    }

    fs::path m_Folder;
    std::vector<std::unique_ptr<rb::server::DevServer>> m_Servers;
    rb::server::DevServer* m_Server = nullptr;
};

// The bot's lines of a log, without their times.
std::vector<std::string> Decisions(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("] bot: ");
        if (line.starts_with("play: ") && at != std::string::npos) {
            lines.push_back(line.substr(at + 2));
        }
    }
    return lines;
}

TEST_F(AutopilotE2E, TheBuyerPlaysFiftyTurnsWithoutAnErrorAndBuysHouses) {
    const std::string buyer = FlyFiftyTurns("buyer", 1);
    // The buyer starts with more than a house and its reserve, and the ring is mostly houses.
    EXPECT_NE(buyer.find("bot: buy house "), std::string::npos);
    EXPECT_NE(buyer.find("send BuyHouseReq"), std::string::npos);
    EXPECT_EQ(Count(buyer, "bot: watch an ad"), 0u);
}

TEST_F(AutopilotE2E, TheTraderPlaysFiftyTurnsWithoutAnErrorAndBuysShares) {
    const std::string trader = FlyFiftyTurns("trader", 2);
    EXPECT_NE(trader.find("bot: open the rank board"), std::string::npos);
    EXPECT_NE(trader.find("bot: buy "), std::string::npos);
    EXPECT_NE(trader.find("send BuyStockReq"), std::string::npos);
}

TEST_F(AutopilotE2E, TheGamblerPlaysFiftyTurnsWithoutAnErrorAndBetsOrPassesAtEachCasino) {
    const std::string gambler = FlyFiftyTurns("gambler", 3);
    // A casino stop with a stake's worth is a bet; without one the gambler says so. The last stop may be
    // the fiftieth turn's, after which the client quits.
    const std::size_t bets = Count(gambler, "bot: bet ");
    EXPECT_EQ(Count(gambler, "bot: enter the casino"), bets);
    EXPECT_EQ(Count(gambler, "send BetReq"), bets);
    EXPECT_TRUE(bets > 0 || Count(gambler, "bot: pass on the casino") > 0 || Count(gambler, "Casino: ShowBtn") <= 1)
        << "stood on a casino and neither bet nor passed";
}

TEST_F(AutopilotE2E, TheAdwatcherPlaysFiftyTurnsWithoutAnErrorAndTakesTheAdWhenTooBrokeToThrow) {
    const std::string adwatcher = FlyFiftyTurns("adwatcher", 4);
    // Too broke to throw, the adwatcher takes the advertisement; the others decline it or go bankrupt (the
    // buyer's test checks that one).
    const std::string offer = "box \"资金不足,是否通过查看广告获得？\"";
    EXPECT_EQ(Count(adwatcher, offer) > 0, Count(adwatcher, "bot: watch an ad") > 0);
    if (Count(adwatcher, offer) > 0) {
        EXPECT_NE(adwatcher.find("send AdRewardReq"), std::string::npos);
    }
}

// Alone on servers that throw the same dice (their fines as shipped, so the walk reaches both casinos), two
// gamblers of one seed name themselves, stake and bet alike; another seed chooses otherwise.
TEST_F(AutopilotE2E, TheSameSeedMakesTheSameDecisions) {
    std::vector<Pilot> pilots{{"gambler", 7, StartServer("first.db")->LoginAddress(), "seed-first", ""},
                              {"gambler", 7, StartServer("second.db")->LoginAddress(), "seed-second", ""},
                              {"gambler", 8, StartServer("third.db")->LoginAddress(), "seed-other", ""}};
    Fly(pilots, 15);
    const std::vector<std::string> first = Decisions(pilots[0].Log);
    ASSERT_GE(first.size(), 30u) << Output(pilots[0].Name, "log");
    EXPECT_EQ(Decisions(pilots[1].Log), first);
    EXPECT_NE(Decisions(pilots[2].Log), first);
    EXPECT_GE(Count(pilots[0].Log, "bot: bet "), 1u) << "the seed chose nothing";
}

// Two players of one seed on one server take different names at once, and a trader alone on its server finds
// nothing to buy and says so, where it used to wait for an answer that had come.
TEST_F(AutopilotE2E, OneSeedNamesTwoPlayersApartAndALoneTraderSeesNothingToBuy) {
    std::vector<Pilot> pilots{{"roller", 5, "", "first-of-five", ""},
                              {"roller", 5, "", "second-of-five", ""},
                              {"trader", 3, StartServer("alone.db")->LoginAddress(), "alone", ""}};
    Fly(pilots, 12);
    for (const Pilot& pilot : pilots) {
        SCOPED_TRACE(Output(pilot.Name, "log"));
        EXPECT_EQ(pilot.Status, 0);
        EXPECT_EQ(Count(pilot.Log, "NameAlreadyExist"), 0u);
        EXPECT_EQ(Count(pilot.Log, "bot: type the name "), 1u);
    }
    const std::string& trader = pilots[2].Log;
    ASSERT_NE(trader.find("bot: open the rank board to buy"), std::string::npos) << "the seed never went to market";
    EXPECT_NE(trader.find("bot: no other stock on the market; leaving it"), std::string::npos);
    EXPECT_EQ(trader.find("did not answer in time"), std::string::npos);
}

// The connection drops at the third throw's answer: the bot answers the connection-lost box as a player does,
// logs in again and plays its turns to the end.
TEST_F(AutopilotE2E, ALostConnectionIsAnsweredAndPlayGoesOnAfterTheNewLogin) {
    rb::server::FaultSettings drop;
    drop.DropMessage = "ThrowDiceResp";
    drop.DropAt = 3;
    std::vector<Pilot> pilots{{"roller", 1, StartServer("dropping.db", 0, drop)->LoginAddress(), "reconnect", ""}};
    Fly(pilots, 6);
    const std::string& log = pilots[0].Log;
    EXPECT_EQ(pilots[0].Status, 0);
    EXPECT_NE(log.find("bot: 6 turns played"), std::string::npos) << Output("reconnect", "log");
    // Nothing logs in again by itself: only the box's OK starts over.
    EXPECT_GE(Count(log, "procedure ProcedureLogin"), 2u);
}

} // namespace
