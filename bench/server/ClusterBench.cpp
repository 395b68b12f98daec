// The cluster as its players load it: requests/s and p99 per request kind for clusters of 1, 2 and 3 game
// processes behind one gateway (PostgreSQL and NATS of their own, scripts/cluster-services), beside the
// one-process server on SQLite, at 10,000 and 30,000 players, on the shipped board with forced stops that
// last no time. Each size is offered the same rate (`--rate`-style, spread over the players); at the first
// size each setup also runs as fast as answered, for the most it serves.
//   rb_bench_server_cluster [seconds per run] [offered requests/s] [players ...]   defaults 15 30000 10000 30000
// Every process is a ringboard-server of this build; the bots play from child processes of 15,000 players at
// most each (their figures merged: replies and rates add, a kind's p99 is the larger of the two).
#include "tools/loadbot/LoadBot.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using rb::server::LoadBotReport;

constexpr int kBotsPerProcess = 15000;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// A child process whose output goes to a file; waited for until it prints a line starting with `ready`.
struct Child {
    pid_t Pid = -1;
    std::string Out;
    std::vector<std::string> Lines;

    bool Start(std::vector<std::string> args, const std::string& out, const std::string& ready) {
        Out = out;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&Pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            return false;
        }
        for (int i = 0; i < 1500; ++i) {
            std::ifstream in(out);
            std::string line;
            Lines.clear();
            while (std::getline(in, line)) {
                Lines.push_back(line);
                if (line.rfind(ready, 0) == 0) {
                    return true;
                }
            }
            if (int status = 0; waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    uint16_t Port(const std::string& what) const {
        for (const auto& l : Lines) {
            if (l.rfind(what, 0) == 0) {
                return static_cast<uint16_t>(std::atoi(l.c_str() + l.rfind(':') + 1));
            }
        }
        return 0;
    }
    void Stop() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            int status = 0;
            waitpid(Pid, &status, 0);
            Pid = -1;
        }
    }
};

std::map<std::string, std::string> ReadEnv(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && line.size() > eq + 2) {
            out[line.substr(0, eq)] = line.substr(eq + 2, line.size() - eq - 3);
        }
    }
    return out;
}

bool Exec(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    PGresult* r = PQexec(c, ("SET client_min_messages = warning; " + sql).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    return ok;
}

// The shipped board with every forced stop lasting no time.
std::string BoardWithoutStops(const std::string& dir) {
    const std::string from = std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage";
    std::ifstream in(from, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string to = dir + "/board.stage";
    std::ofstream(to, std::ios::binary) << std::regex_replace(text.str(), std::regex(R"("Time1":\s*[0-9]+)"),
                                                              "\"Time1\": 0");
    return to;
}

// Bots from child processes against the login port; their reports merged.
LoadBotReport Play(uint16_t port, const std::string& board, int players, double rate, int seconds, int run) {
    std::vector<std::pair<pid_t, int>> children;
    for (int first = 0; first < players; first += kBotsPerProcess) {
        const int n = std::min(kBotsPerProcess, players - first);
        int fds[2];
        if (pipe(fds) != 0) {
            Fail("no pipe");
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            rb::server::LoadBotOptions o;
            o.LoginPort = port;
            o.Connections = n;
            o.Seconds = seconds;
            o.RequestsPerSecond = rate * n / players;
            o.Threads = 4;
            o.BoardPath = board;
            o.UserPrefix = "r" + std::to_string(run) + "p" + std::to_string(first) + "b";
            o.ServerPid = -1;
            const LoadBotReport report = rb::server::LoadBot(o).Run();
            const bool sent = write(fds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
            _exit(sent ? 0 : 1);
        }
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    LoadBotReport all{};
    std::map<uint16_t, rb::server::RequestKindFigures> kinds;
    for (auto [pid, fd] : children) {
        LoadBotReport r{};
        size_t got = 0;
        while (got < sizeof r) {
            const ssize_t n = read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
            if (n <= 0) {
                Fail("the load bot did not report");
            }
            got += static_cast<size_t>(n);
        }
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        all.Connected += r.Connected;
        all.Replies += r.Replies;
        all.RequestsPerSecond += r.RequestsPerSecond;
        all.Errors += r.Errors;
        all.P99Ms = std::max(all.P99Ms, r.P99Ms);
        all.P50Ms = std::max(all.P50Ms, r.P50Ms);
        for (size_t i = 0; i < r.KindCount; ++i) {
            auto& k = kinds[r.Kinds[i].Request];
            k.Request = r.Kinds[i].Request;
            k.Replies += r.Kinds[i].Replies;
            k.P50Ms = std::max(k.P50Ms, r.Kinds[i].P50Ms);
            k.P99Ms = std::max(k.P99Ms, r.Kinds[i].P99Ms);
            k.MaxMs = std::max(k.MaxMs, r.Kinds[i].MaxMs);
        }
    }
    for (const auto& [id, k] : kinds) {
        if (all.KindCount < all.Kinds.size()) {
            all.Kinds[all.KindCount++] = k;
        }
    }
    return all;
}

void Print(const std::string& setup, int players, double rate, const LoadBotReport& r) {
    double worst = 0;
    std::string worstName;
    for (size_t i = 0; i < r.KindCount; ++i) {
        if (r.Kinds[i].P99Ms > worst) {
            worst = r.Kinds[i].P99Ms;
            worstName = rb::server::RequestName(r.Kinds[i].Request);
        }
    }
    std::printf("\n== %s, %d players, offered %s: %.0f requests/s, p50 %.2f ms, p99 %.2f ms (slowest %s %.2f ms), "
                "%d connected, %lld errors\n",
                setup.c_str(), players,
                rate > 0 ? (std::to_string(static_cast<int64_t>(rate)) + " requests/s").c_str() : "as fast as answered",
                r.RequestsPerSecond, r.P50Ms, r.P99Ms, worstName.c_str(), worst, r.Connected,
                static_cast<long long>(r.Errors));
    std::printf("   %-22s %10s %9s %9s %9s\n", "request", "replies", "p50 ms", "p99 ms", "max ms");
    for (size_t i = 0; i < r.KindCount; ++i) {
        const auto& k = r.Kinds[i];
        std::printf("   %-22s %10lld %9.2f %9.2f %9.2f\n", rb::server::RequestName(k.Request).c_str(),
                    static_cast<long long>(k.Replies), k.P50Ms, k.P99Ms, k.MaxMs);
    }
    std::fflush(stdout);
}

} // namespace

// An exception that escapes ends the bench with its message, which is all a bench can do.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const double rate = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 30000;
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = {10000, 30000};
    }
    spdlog::set_level(spdlog::level::err);
    // A player is a descriptor in the gateway and one in a bots' process; root may raise the hard limit too.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_max = std::max<rlim_t>(files.rlim_max, 100000);
    files.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) {
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::printf("bench: at most %llu open files\n", static_cast<unsigned long long>(files.rlim_cur));

    char dirTemplate[] = "/tmp/rb-bench-cluster-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        Fail("no temporary folder");
    }
    const std::string dir = dirTemplate;
    const std::string board = BoardWithoutStops(dir);
    const std::string services = dir + "/services";
    if (std::system(("\"" RB_SOURCE_DIR "/scripts/cluster-services\" start \"" + services + "\" >/dev/null").c_str()) !=
        0) {
        Fail("the cluster's services did not start (scripts/cluster-services)");
    }
    const auto env = ReadEnv(services + "/services.env");
    const std::string dbUrl = env.at("RB_DATABASE_URL");
    const std::string nats = env.at("RB_NATS_URL");
    std::printf("every run of a size is offered %.0f requests/s spread evenly over its players; %d s measured per "
                "run, after every player is in a cell\n",
                rate, seconds);

    int run = 0;
    for (int players : sizes) {
        // 0 game processes: the one-process server on SQLite.
        for (int nodes = 0; nodes <= 3; ++nodes) {
            for (double offered : {rate, 0.0}) {
                if (offered == 0 && players != sizes.front()) {
                    continue;
                }
                ++run;
                const std::string tag = "run" + std::to_string(run);
                std::vector<Child> procs;
                std::string schema = tag;
                const std::string url = dbUrl + "&options=-csearch_path%3D" + schema;
                {
                    nlohmann::json j;
                    j["BoardPath"] = board;
                    j["DatabasePath"] = nodes == 0 ? dir + "/" + tag + ".db" : url;
                    j["NatsUrl"] = nats;
                    j["ClusterNodes"] = std::max(1, nodes);
                    std::ofstream(dir + "/" + tag + ".json") << j.dump();
                    std::filesystem::permissions(dir + "/" + tag + ".json", std::filesystem::perms::owner_read |
                                                                                std::filesystem::perms::owner_write);
                }
                const std::string settings = dir + "/" + tag + ".json";
                if (nodes > 0 &&
                    !Exec(dbUrl, "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema)) {
                    Fail("cannot make the run's schema");
                }
                for (int n = 0; n < nodes; ++n) {
                    procs.emplace_back();
                    if (!procs.back().Start({RB_SERVER_EXE, "--settings", settings, "--cluster-role", "game", "--node",
                                             std::to_string(n)},
                                            dir + "/" + tag + "-game-" + std::to_string(n) + ".log",
                                            "game node " + std::to_string(n) + " ready")) {
                        Fail("game process " + std::to_string(n) + " did not start; see " + procs.back().Out);
                    }
                }
                procs.emplace_back();
                std::vector<std::string> door = {RB_SERVER_EXE, "--settings",     settings, "--login-port",
                                                 "0",           "--gateway-port", "0"};
                if (nodes > 0) {
                    door.insert(door.end(), {"--cluster-role", "gateway"});
                }
                if (!procs.back().Start(door, dir + "/" + tag + "-gateway.log", "gateway ")) {
                    Fail("the gateway did not start; see " + procs.back().Out);
                }
                // The gateway places arrivals among the processes it has heard from.
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                const auto report = Play(procs.back().Port("login "), board, players, offered, seconds, run);
                Print(nodes == 0
                          ? std::string("one process, SQLite")
                          : std::to_string(nodes) + " game process" + (nodes > 1 ? "es" : "") + ", PostgreSQL + NATS",
                      players, offered, report);
                for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
                    it->Stop();
                }
                if (nodes > 0) {
                    Exec(dbUrl, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
                }
            }
        }
    }
    std::system(("\"" RB_SOURCE_DIR "/scripts/cluster-services\" stop \"" + services + "\" >/dev/null").c_str());
    std::filesystem::remove_all(dir);
    return 0;
}
