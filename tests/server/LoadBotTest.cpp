#include "server/LoadBot.h"
#include "ServerFixture.h"

namespace rb::server::test {
namespace {

using LoadBotRun = ServerFixture;

TEST_F(LoadBotRun, BotsLogInAndPlayTurns) {
    LoadBotOptions o;
    o.LoginPort = Server->LoginPort();
    o.Connections = 3;
    o.Seconds = 1;
    o.BoardPath = Settings.BoardPath;
    const auto report = LoadBot(o).Run();
    EXPECT_EQ(report.Connected, 3) << report.Text();
    EXPECT_GT(report.Turns, 0) << report.Text();
    EXPECT_EQ(report.Errors, 0) << report.Text();
    EXPECT_GE(report.Replies, report.Turns);
    EXPECT_LE(report.P50Ms, report.P99Ms);
    EXPECT_GT(report.PeakMemoryKb, 0);
}

} // namespace
} // namespace rb::server::test
