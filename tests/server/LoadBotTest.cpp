#include "tools/loadbot/LoadBot.h"
#include "ServerFixture.h"

#include "cmd.pb.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <unistd.h>

namespace rb::server::test {
namespace {

// On a board whose forced stops last no time: a bot held for the shipped 20 seconds would not get round
// every kind of request within a short run.
class LoadBotRun : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        std::ifstream in(Settings.BoardPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(m_Board, std::ios::binary)
            << std::regex_replace(text.str(), std::regex(R"("Time1":\s*[0-9]+)"), "\"Time1\": 0");
        Stop();
        Settings.BoardPath = m_Board;
        Start();
    }
    void TearDown() override {
        ServerFixture::TearDown();
        std::filesystem::remove(m_Board);
    }

    LoadBotOptions Options(int connections) const {
        LoadBotOptions o;
        o.LoginPort = Server->LoginPort();
        o.Connections = connections;
        o.Seconds = 2;
        o.BoardPath = Settings.BoardPath;
        return o;
    }

    const std::string m_Board = "/tmp/rb-loadbot-board-" + std::to_string(getpid()) + ".stage";
};

TEST_F(LoadBotRun, BotsPlayTurnsAndMakeEveryOtherRequestWithoutErrors) {
    LoadBotOptions o = Options(3);
    o.Threads = 2;
    const auto report = LoadBot(o).Run();
    EXPECT_EQ(report.Connected, 3) << report.Text();
    EXPECT_GT(report.Turns, 0) << report.Text();
    EXPECT_EQ(report.Errors, 0) << report.Text();
    EXPECT_EQ(report.ExitStatus(), 0);
    EXPECT_GT(report.Deliveries, report.Replies) << "replies, and the others' news";
    EXPECT_LE(report.P50Ms, report.P99Ms);
    EXPECT_GT(report.PeakMemoryKb, 0);
    // Every kind a bot makes between turns had answers matched to it; a kind matched wrongly times out.
    std::set<uint16_t> answered;
    for (size_t i = 0; i < report.KindCount; ++i) {
        EXPECT_GT(report.Kinds[i].Replies, 0);
        EXPECT_LE(report.Kinds[i].P50Ms, report.Kinds[i].P99Ms);
        answered.insert(report.Kinds[i].Request);
    }
    for (uint16_t id : {ptm::Cmd_ThrowDiceReq, ptm::Cmd_IntoNodeReq, ptm::Cmd_StockPriceReq,
                        ptm::Cmd_StockHourHistroyReq, ptm::Cmd_StockDayHistroyReq, ptm::Cmd_RankBoardReq,
                        ptm::Cmd_MineRankReq, ptm::Cmd_SearchReq, ptm::Cmd_PlayerStockReq, ptm::Cmd_BuyStockReq,
                        ptm::Cmd_SellStockReq, ptm::Cmd_AdRewardReq, ptm::Cmd_PlayerRentReq, ptm::Cmd_DebugAOIReq,
                        ptm::Cmd_ExitCellReq, ptm::Cmd_EnterCellReq, ptm::Cmd_SetNameReq}) {
        EXPECT_TRUE(answered.count(id)) << RequestName(id) << " had no answer: " << report.Text();
    }
}

TEST_F(LoadBotRun, AnOfferedRateIsKeptAndNotExceeded) {
    LoadBotOptions o = Options(4);
    o.RequestsPerSecond = 100;
    const auto report = LoadBot(o).Run();
    EXPECT_EQ(report.Errors, 0) << report.Text();
    // Generous bounds: a loaded machine may answer late, never early.
    EXPECT_GT(report.RequestsPerSecond, 50) << report.Text();
    EXPECT_LT(report.RequestsPerSecond, 110) << report.Text();
}

// What the bots record of what they were told is what the soak's check compares with the database, so
// after a run without faults the two agree to the count.
TEST_F(LoadBotRun, WhatEachBotWasToldItOwnsIsWhatTheDatabaseHolds) {
    const std::string db = "/tmp/rb-loadbot-" + std::to_string(getpid()) + ".db";
    const std::string record = db + ".jsonl";
    Stop();
    Settings.DatabasePath = db;
    Start();
    LoadBotOptions o = Options(4);
    o.RecordPath = record;
    const auto report = LoadBot(o).Run();
    EXPECT_EQ(report.Errors, 0) << report.Text();
    Stop();

    sqlite3* sql = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &sql), SQLITE_OK);
    auto stored = [&](const std::string& query) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(sql, query.c_str(), -1, &st, nullptr), SQLITE_OK) << query;
        const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    std::ifstream in(record);
    std::string line;
    int bots = 0, ads = 0, shares = 0;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line);
        const auto uid = std::to_string(j["uid"].get<uint64_t>());
        ++bots;
        const int64_t storedAds = stored("SELECT ad_times FROM players WHERE id = " + uid);
        EXPECT_TRUE(storedAds == j["ads"].get<int64_t>() ||
                    storedAds == j["ads"].get<int64_t>() + j["ads_doubt"].get<int64_t>())
            << storedAds << ": " << line;
        ads += j["ads"].get<int>();
        for (const auto& node : j["houses"]) {
            EXPECT_EQ(stored("SELECT owner FROM houses WHERE node = " + std::to_string(node.get<int>())),
                      j["uid"].get<int64_t>())
                << line;
        }
        // The request left unanswered when the run ended may have been stored: the record says by how much.
        for (const auto& [stock, count] : j["holdings"].items()) {
            const int64_t held =
                stored("SELECT coalesce(sum(count), 0) FROM holdings WHERE player = " + uid + " AND stock = " + stock);
            const int64_t doubt = j["holding_doubt"].value(stock, 0);
            EXPECT_TRUE(held == count.get<int64_t>() || held == count.get<int64_t>() + doubt) << held << ": " << line;
            shares += count.get<int>();
        }
    }
    sqlite3_close(sql);
    EXPECT_EQ(bots, 4);
    EXPECT_GT(ads, 0) << "the run told the bots of ads";
    EXPECT_GT(shares, 0) << "the run told the bots of shares";
    for (const char* suffix : {"", "-wal", "-shm", ".jsonl"}) {
        std::filesystem::remove(db + suffix);
    }
}

} // namespace
} // namespace rb::server::test
