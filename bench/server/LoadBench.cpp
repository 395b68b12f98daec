// The server as its players load it: request-to-reply latency of every request kind and deliveries per second
// at 100, 1,000 and 10,000 players, with redis-benchmark's rate on the same machine in the same run beside them,
// and the goals beside the figures.
//   rb_bench_server_load [--rate=REQUESTS_PER_SECOND] [seconds per run] [players ...]
//   defaults: 30,000 requests/s, 15 s, and 100 1000 10000
// Every run has a fresh server, in a process of its own, on a database file and a board whose forced stops last
// no time, so that no game rule holds a bot and no heap kept from a smaller run hides a larger one's growth. All
// runs are offered the same fixed load, spread evenly over the players (a setting, not a share of redis's rate,
// so that a pass or a miss does not follow the machine's noise); a last run at 1,000 players asks as fast as the
// server answers, for the most it serves, against redis SET. The bots play from a child of the server's
// process, so that the peak memory is the server's alone; each child is forked before any thread starts.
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

constexpr double kDefaultRate = 30000;      // offered to every paced run, requests/s
constexpr double kGoalUnpacedOfRedis = 1.5; // what the server serves unpaced at 1,000 players, as redis SET's share
constexpr double kMemoryGoalKbPerPlayer = 50;
// A paced run that served less than this share of what it was offered stood still for a while.
constexpr double kServedShare = 0.95;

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

// The run in a child process of its own, so that each size has a fresh server and a fresh heap.
RunResult RunInFreshProcess(const std::string& dir, const std::string& board, int players, double rate, int seconds) {
    static_assert(std::is_trivially_copyable_v<RunResult>, "the result crosses a pipe as bytes");
    int fromRun[2];
    if (pipe(fromRun) != 0) {
        Fail("no pipe");
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        Fail("cannot fork");
    }
    if (child == 0) {
        close(fromRun[0]);
        const RunResult result = RunAgainstFreshServer(dir, board, players, rate, seconds);
        const bool sent = write(fromRun[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(sent ? 0 : 1);
    }
    close(fromRun[1]);
    RunResult result;
    const bool got = ReadAll(fromRun[0], &result, sizeof result);
    close(fromRun[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got) {
        Fail("the run at " + std::to_string(players) + " players did not report");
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
    double rate = kDefaultRate;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rate=", 0) == 0) {
            rate = std::max(1.0, std::atof(arg.c_str() + 7));
        } else {
            args.push_back(arg);
        }
    }
    const int seconds = !args.empty() ? std::max(1, std::atoi(args[0].c_str())) : 15;
    std::vector<int> sizes;
    for (size_t i = 1; i < args.size(); ++i) {
        sizes.push_back(std::max(1, std::atoi(args[i].c_str())));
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
    if (redis) {
        std::printf("reference: redis-benchmark on loopback (%d clients, %d requests each test): SET %.0f "
                    "requests/s, GET %.0f requests/s\n",
                    redis->Clients, redis->Requests, redis->Set, redis->Get);
    } else {
        std::printf("reference: redis-server or redis-benchmark is not installed (scripts/run-benchmarks installs "
                    "them); the ratio goal is not judged\n");
    }
    std::printf("every paced run is offered %.0f requests/s (--rate) spread evenly over its players; %d s measured per "
                "run, after every player is in a cell; each run on a fresh server in a process of its own\n",
                rate, seconds);

    std::vector<RunResult> runs;
    for (int players : sizes) {
        runs.push_back(RunInFreshProcess(dir, board, players, rate, seconds));
        Print(runs.back());
    }
    const RunResult most = RunInFreshProcess(dir, board, 1000, 0, seconds);
    Print(most);
    std::filesystem::remove_all(dir);

    std::printf("\ngoals\n");
    bool noErrors = true;
    for (const auto& r : runs) {
        noErrors = noErrors && r.Report.Errors == 0 && r.Report.Connected == r.Players;
        const auto* worst = Worst(r.Report);
        const double limit = r.Players >= 10000 ? 20 : r.Players >= 1000 ? 10 : 0;
        if (limit > 0 && worst) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "%d players at %.0f requests/s: p99 < %.0f ms for every request kind (slowest %s, %.2f ms; "
                          "its longest %.1f ms)",
                          r.Players, r.OfferedRate, limit, rb::server::RequestName(worst->Request).c_str(),
                          worst->P99Ms, worst->MaxMs);
            Goal(worst->P99Ms < limit, text);
        }
        char served[160];
        std::snprintf(served, sizeof served, "%d players: served >= %.0f %% of the %.0f requests/s offered (%.0f)",
                      r.Players, kServedShare * 100, r.OfferedRate, r.Report.RequestsPerSecond);
        Goal(r.Report.RequestsPerSecond >= kServedShare * r.OfferedRate, served);
        if (&r != &runs.front()) {
            const double perPlayer = KbPerPlayer(runs.front(), r);
            char text[160];
            std::snprintf(text, sizeof text,
                          "%d players: a fresh server's peak grows < 50 kB per player (%.1f kB a player over %d)",
                          r.Players, perPlayer, runs.front().Players);
            Goal(perPlayer < kMemoryGoalKbPerPlayer, text);
        }
    }
    Goal(noErrors, "0 errors, every player connected, in every run");
    if (redis) {
        char text[160];
        std::snprintf(text, sizeof text, "1000 players unpaced: requests/s >= %.1f x redis SET (%.0f = %.2f x %.0f)",
                      kGoalUnpacedOfRedis, most.Report.RequestsPerSecond, most.Report.RequestsPerSecond / redis->Set,
                      redis->Set);
        Goal(most.Report.RequestsPerSecond >= kGoalUnpacedOfRedis * redis->Set, text);
    }
    return 0;
}
