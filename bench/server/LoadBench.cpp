// The server as its players load it: request-to-reply latency of every request kind and deliveries per second
// at 100, 1,000 and 10,000 players, against redis-benchmark's rate on the same machine in the same run, with
// the goals beside the figures.
//   rb_bench_server_load [seconds per run] [players ...]     defaults 15, and 100 1000 10000
// Every run has a fresh server on a database file and a board whose forced stops last no time, so that no
// game rule holds a bot. All runs are offered the same load, a third of redis's rate (or 30,000 requests/s
// when redis-server is not installed), spread evenly over the players; a last run at 1,000 players asks as
// fast as the server answers, for the most it serves. The bots play from a child process, so that the peak
// memory is the server's alone; the child is forked before the server starts any thread.
#include "server/DevServer.h"
#include "tools/loadbot/LoadBot.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <regex>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using rb::server::LoadBotReport;

static_assert(std::is_trivially_copyable_v<LoadBotReport>, "the report crosses a pipe as bytes");

constexpr double kShareOfRedis = 1.0 / 3;   // the load offered to every run, as a share of redis's rate
constexpr double kGoalShareOfRedis = 0.3;   // what the server must serve at 1,000 players
constexpr double kRateWithoutRedis = 30000; // offered when there is no reference
constexpr double kMemoryGoalKbPerPlayer = 50;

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

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

int64_t StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtoll(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return 0;
}

uint16_t FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

bool Reachable(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return ok;
}

bool OnPath(const std::string& exe) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + exe).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

struct RedisRates {
    double Set = 0;
    double Get = 0;
    int Clients = 50;
    int Requests = 200000;
};

// redis-server on a free loopback port, measured by redis-benchmark, and stopped again; none without redis.
std::optional<RedisRates> MeasureRedis() {
    if (!OnPath("redis-server") || !OnPath("redis-benchmark")) {
        return std::nullopt;
    }
    const uint16_t port = FreeLoopbackPort();
    const std::string portText = std::to_string(port);
    std::vector<std::string> args = {"redis-server", "--port", portText,      "--bind", "127.0.0.1", "--save", "",
                                     "--appendonly", "no",     "--daemonize", "no",     "--logfile", ""};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "redis-server", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0 || port == 0) {
        return std::nullopt;
    }
    RedisRates r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Reachable(port) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string cmd = "redis-benchmark -h 127.0.0.1 -p " + portText + " -c " + std::to_string(r.Clients) +
                            " -n " + std::to_string(r.Requests) + " -t set,get --csv 2>/dev/null";
    if (FILE* out = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            // "SET","98039.22",... : the test and its requests per second
            std::cmatch m;
            if (std::regex_search(line, m, std::regex(R"re("(SET|GET)","([0-9.]+)")re"))) {
                (m[1] == "SET" ? r.Set : r.Get) = std::atof(m[2].str().c_str());
            }
        }
        pclose(out);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (r.Set <= 0) {
        return std::nullopt;
    }
    return r;
}

// The shipped board with every forced stop lasting no time.
std::string BoardWithoutStops(const std::string& dir) {
    const std::string from = rb::server::DevServer::DefaultAssetRoot() + "/Scenes/Main.stage";
    std::ifstream in(from, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        Fail("cannot read " + from);
    }
    const std::string to = dir + "/board.stage";
    std::ofstream(to, std::ios::binary) << std::regex_replace(text.str(), std::regex(R"("Time1":\s*[0-9]+)"),
                                                              "\"Time1\": 0");
    return to;
}

struct RunResult {
    int Players = 0;
    double OfferedRate = 0;
    LoadBotReport Report{};
    int64_t BaseRssKb = 0; // before the server started
    // The server's own peak: less what the process held before the server started.
    int64_t ServerKb() const { return Report.PeakMemoryKb - BaseRssKb; }
};

// What each further player costs: the growth of the server's peak from a smaller run, per player added.
double KbPerPlayer(const RunResult& from, const RunResult& to) {
    return static_cast<double>(to.ServerKb() - from.ServerKb()) / std::max(1, to.Players - from.Players);
}

RunResult RunAgainstFreshServer(const std::string& dir, const std::string& board, int players, double rate,
                                int seconds) {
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
        LoadBotReport report{};
        if (ReadAll(toBots[0], &port, sizeof port) && port != 0) {
            rb::server::LoadBotOptions o;
            o.LoginPort = port;
            o.Connections = players;
            o.Seconds = seconds;
            o.RequestsPerSecond = rate;
            o.Threads = 4;
            o.BoardPath = board;
            o.ServerPid = static_cast<int>(getppid()); // read while the server still runs
            report = rb::server::LoadBot(o).Run();
        }
        const bool sent = write(fromBots[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        _exit(sent ? 0 : 1);
    }
    close(toBots[0]);
    close(fromBots[1]);
    RunResult result;
    result.Players = players;
    result.OfferedRate = rate;
    // The peak of the previous run must not count for this one (Linux 4.0 and later; else the larger run wins).
    std::ofstream("/proc/self/clear_refs") << "5";
    result.BaseRssKb = StatusKb("VmRSS:");

    const std::string db = dir + "/server-" + std::to_string(players) + ".db";
    rb::server::ServerSettings s;
    s.LoginPort = 0;
    s.GatewayPort = 0;
    s.DatabasePath = db;
    s.BoardPath = board;
    uint16_t port = 0;
    {
        rb::server::DevServer server(s);
        port = server.Start() ? server.LoginPort() : 0;
        if (port == 0) {
            std::fprintf(stderr, "server: %s\n", server.Error().c_str());
        }
        const bool ok = write(toBots[1], &port, sizeof port) == static_cast<ssize_t>(sizeof port) &&
                        ReadAll(fromBots[0], &result.Report, sizeof result.Report);
        int status = 0;
        waitpid(bots, &status, 0);
        if (!ok || port == 0) {
            Fail("the load bot did not report");
        }
    }
    close(toBots[1]);
    close(fromBots[0]);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(db + suffix);
    }
    return result;
}

void Print(const RunResult& r) {
    const auto& rep = r.Report;
    std::printf("\n== %d players, offered %s: %s\n", r.Players,
                r.OfferedRate > 0 ? (std::to_string(static_cast<int64_t>(r.OfferedRate)) + " requests/s").c_str()
                                  : "as fast as answered",
                rep.Text().c_str());
    std::printf("   the server's own peak memory %lld kB (the process's peak less what it held before the server "
                "started)\n",
                static_cast<long long>(r.ServerKb()));
    std::printf("   %-22s %10s %9s %9s %9s\n", "request", "replies", "p50 ms", "p99 ms", "max ms");
    for (size_t i = 0; i < rep.KindCount; ++i) {
        const auto& k = rep.Kinds[i];
        std::printf("   %-22s %10lld %9.2f %9.2f %9.2f\n", rb::server::RequestName(k.Request).c_str(),
                    static_cast<long long>(k.Replies), k.P50Ms, k.P99Ms, k.MaxMs);
    }
}

// The slowest kind at the 99th percentile.
const rb::server::RequestKindFigures* Worst(const LoadBotReport& r) {
    const rb::server::RequestKindFigures* worst = nullptr;
    for (size_t i = 0; i < r.KindCount; ++i) {
        if (!worst || r.Kinds[i].P99Ms > worst->P99Ms) {
            worst = &r.Kinds[i];
        }
    }
    return worst;
}

void Goal(bool met, const std::string& text) {
    std::printf("  %-7s %s\n", met ? "met" : "MISSED", text.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = {100, 1000, 10000};
    }
    spdlog::set_level(spdlog::level::err);
    // Each player is a descriptor in the server and one in the bots' process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const int maxPlayers = *std::max_element(sizes.begin(), sizes.end());
    if (files.rlim_cur < static_cast<rlim_t>(maxPlayers) + 200) {
        std::printf("bench: at most %llu open files; %d players need more (raise the hard limit: ulimit -Hn)\n",
                    static_cast<unsigned long long>(files.rlim_cur), maxPlayers);
    }

    char dirTemplate[] = "/tmp/rb-bench-load-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        Fail("no temporary folder");
    }
    const std::string dir = dirTemplate;
    const std::string board = BoardWithoutStops(dir);

    const auto redis = MeasureRedis();
    double rate = kRateWithoutRedis;
    if (redis) {
        rate = redis->Set * kShareOfRedis;
        std::printf("reference: redis-benchmark on loopback (%d clients, %d requests each test): SET %.0f "
                    "requests/s, GET %.0f requests/s\n",
                    redis->Clients, redis->Requests, redis->Set, redis->Get);
    } else {
        std::printf("reference: redis-server or redis-benchmark is not installed (scripts/run-benchmarks installs "
                    "them); the ratio goal is not judged\n");
    }
    std::printf("every run is offered %.0f requests/s spread evenly over its players; %d s measured per run, after "
                "every player is in a cell\n",
                rate, seconds);

    std::vector<RunResult> runs;
    for (int players : sizes) {
        runs.push_back(RunAgainstFreshServer(dir, board, players, rate, seconds));
        Print(runs.back());
    }
    const RunResult most = RunAgainstFreshServer(dir, board, 1000, 0, seconds);
    Print(most);
    std::filesystem::remove_all(dir);

    std::printf("\ngoals\n");
    bool noErrors = true;
    for (const auto& r : runs) {
        noErrors = noErrors && r.Report.Errors == 0 && r.Report.Connected == r.Players;
        const auto* worst = Worst(r.Report);
        const double limit = r.Players >= 10000 ? 50 : r.Players >= 1000 ? 10 : 0;
        if (limit > 0 && worst) {
            Goal(worst->P99Ms < limit,
                 std::to_string(r.Players) + " players: p99 < " + std::to_string(static_cast<int>(limit)) +
                     " ms for every request kind (slowest " + rb::server::RequestName(worst->Request) + ", " +
                     std::to_string(worst->P99Ms) + " ms)");
        }
        if (&r != &runs.front()) {
            const double perPlayer = KbPerPlayer(runs.front(), r);
            Goal(perPlayer < kMemoryGoalKbPerPlayer,
                 std::to_string(r.Players) + " players: peak memory grows < 50 kB per player (" +
                     std::to_string(perPlayer) + " kB per player from " + std::to_string(runs.front().Players) + ")");
        }
    }
    Goal(noErrors, "0 errors, every player connected, in every run");
    if (redis) {
        for (const auto& r : runs) {
            if (r.Players == 1000) {
                const double share = r.Report.RequestsPerSecond / redis->Set;
                Goal(share >= kGoalShareOfRedis, "1000 players: requests/s >= 0.3 x redis SET (" +
                                                     std::to_string(static_cast<int64_t>(r.Report.RequestsPerSecond)) +
                                                     " = " + std::to_string(share) + " x)");
            }
        }
        std::printf("  (the most served at 1000 players: %.0f requests/s = %.2f x redis SET)\n",
                    most.Report.RequestsPerSecond, most.Report.RequestsPerSecond / redis->Set);
    }
    return 0;
}
