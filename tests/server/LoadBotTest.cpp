#include "server/LoadBot.h"
#include "ServerFixture.h"

#include "cmd.pb.h"

#include <set>

namespace rb::server::test {
namespace {

class LoadBotRun : public ServerFixture {
protected:
    LoadBotOptions Options(int connections) const {
        LoadBotOptions o;
        o.LoginPort = Server->LoginPort();
        o.Connections = connections;
        o.Seconds = 2;
        o.BoardPath = Settings.BoardPath;
        return o;
    }
};

TEST_F(LoadBotRun, BotsPlayTurnsAndMakeEveryOtherRequestWithoutErrors) {
    LoadBotOptions o = Options(3);
    o.Threads = 2;
    const auto report = LoadBot(o).Run();
    EXPECT_EQ(report.Connected, 3) << report.Text();
    EXPECT_GT(report.Turns, 0) << report.Text();
    EXPECT_EQ(report.Errors, 0) << report.Text();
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

} // namespace
} // namespace rb::server::test
