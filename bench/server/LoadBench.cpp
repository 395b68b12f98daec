// The load bot against the in-process server: a small baseline run, then the full load, with the figures of
// both and their ratios (absolute figures depend on the machine; the ratios say how the server scales).
//   rb_bench_server_load [connections] [seconds]     defaults 500 and 20
// The bots play from a child process, so that the peak memory is the server's alone; the child is forked
// before the server starts any thread.
#include "server/DevServer.h"
#include "server/LoadBot.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace {

static_assert(std::is_trivially_copyable_v<rb::server::LoadBotReport>, "the report crosses a pipe as bytes");

bool ReadAll(int fd, void* p, size_t n) {
    auto* out = static_cast<char*>(p);
    while (n > 0) {
        const ssize_t got = read(fd, out, n);
        if (got <= 0) {
            return false;
        }
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

rb::server::LoadBotReport RunAgainstFreshServer(int connections, int seconds) {
    int toBots[2], fromBots[2];
    if (pipe(toBots) != 0 || pipe(fromBots) != 0) {
        Fail("no pipe");
    }
    const pid_t bots = fork();
    if (bots < 0) {
        Fail("cannot fork");
    }
    if (bots == 0) {
        close(toBots[1]);
        close(fromBots[0]);
        uint16_t port = 0;
        rb::server::LoadBotReport report{};
        if (ReadAll(toBots[0], &port, sizeof port) && port != 0) {
            rb::server::LoadBotOptions o;
            o.LoginPort = port;
            o.Connections = connections;
            o.Seconds = seconds;
            o.ServerPid = static_cast<int>(getppid()); // read while the server still runs
            report = rb::server::LoadBot(o).Run();
        }
        const bool sent = write(fromBots[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        _exit(sent ? 0 : 1);
    }
    close(toBots[0]);
    close(fromBots[1]);
    // The peak of the previous run must not count for this one (Linux 4.0 and later; else the larger run wins).
    std::ofstream("/proc/self/clear_refs") << "5";

    rb::server::ServerSettings s;
    s.LoginPort = 0;
    s.GatewayPort = 0;
    s.DatabasePath = ":memory:";
    rb::server::DevServer server(s);
    uint16_t port = server.Start() ? server.LoginPort() : 0;
    if (port == 0) {
        std::fprintf(stderr, "server: %s\n", server.Error().c_str());
    }
    rb::server::LoadBotReport report{};
    const bool ok = write(toBots[1], &port, sizeof port) == static_cast<ssize_t>(sizeof port) &&
                    ReadAll(fromBots[0], &report, sizeof report);
    int status = 0;
    waitpid(bots, &status, 0);
    close(toBots[1]);
    close(fromBots[0]);
    if (!ok || port == 0) {
        Fail("the load bot did not report");
    }
    return report;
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
    std::printf("ratios (load / baseline): turns/s %.2f, p50 %.2f, p99 %.2f, server peak memory %.2f\n",
                ratio(load.TurnsPerSecond, base.TurnsPerSecond), ratio(load.P50Ms, base.P50Ms),
                ratio(load.P99Ms, base.P99Ms),
                ratio(static_cast<double>(load.PeakMemoryKb), static_cast<double>(base.PeakMemoryKb)));
    return load.Connected == connections && load.Errors == 0 ? 0 : 1;
}
