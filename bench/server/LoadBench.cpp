// The load bot against the in-process server: a small baseline run, then the full load, with the figures of
// both and their ratios (absolute figures depend on the machine; the ratios say how the server scales).
//   rb_bench_server_load [connections] [seconds]     defaults 500 and 20
#include "server/DevServer.h"
#include "server/LoadBot.h"

#include <cstdio>
#include <cstdlib>
#include <spdlog/spdlog.h>

namespace {

rb::server::LoadBotReport RunAgainstFreshServer(int connections, int seconds) {
    rb::server::ServerSettings s;
    s.LoginPort = 0;
    s.GatewayPort = 0;
    s.DatabasePath = ":memory:";
    rb::server::DevServer server(s);
    if (!server.Start()) {
        std::fprintf(stderr, "server: %s\n", server.Error().c_str());
        std::exit(1);
    }
    rb::server::LoadBotOptions o;
    o.LoginPort = server.LoginPort();
    o.Connections = connections;
    o.Seconds = seconds;
    return rb::server::LoadBot(o).Run();
}

} // namespace

int main(int argc, char** argv) {
    const int connections = argc > 1 ? std::atoi(argv[1]) : 500;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    spdlog::set_level(spdlog::level::warn);
    const auto base = RunAgainstFreshServer(10, 2);
    std::printf("baseline: %s\n", base.Text().c_str());
    const auto load = RunAgainstFreshServer(connections, seconds);
    std::printf("load:     %s\n", load.Text().c_str());
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("ratios (load / baseline): turns/s %.2f, p50 %.2f, p99 %.2f, peak memory %.2f (server and bots share "
                "this process)\n",
                ratio(load.TurnsPerSecond, base.TurnsPerSecond), ratio(load.P50Ms, base.P50Ms),
                ratio(load.P99Ms, base.P99Ms),
                ratio(static_cast<double>(load.PeakMemoryKb), static_cast<double>(base.PeakMemoryKb)));
    return load.Connected == connections && load.Errors == 0 ? 0 : 1;
}
