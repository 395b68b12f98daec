// Start-up of the headless client on loopback, with its embedded server, and the process's peak memory: from
// process start to the naming panel, where a new device stops, and for a player who has a name, from process
// start to the lobby (the game procedure) as the play log reports it. A bare spawn of /bin/true is the baseline
// run beside them, so the figures say what the client itself adds.
//   rb_bench_client_startup [runs]     default 5; the median is reported
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "server/store/Storage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double Milliseconds = 0;
    double PeakMegabytes = 0;
    bool bReached = false;
};

// Spawns argv with its stdout on a pipe, waits for a line holding `marker` (none: for the exit), then stops
// it with SIGINT, as Ctrl-C does.
Run Spawn(std::vector<std::string> args, const std::string& marker) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Run run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c = 0;
    while (!marker.empty() && read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.find(marker) != std::string::npos) {
            run.bReached = true;
            run.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            kill(pid, SIGINT);
            break;
        }
        line.clear();
    }
    if (marker.empty()) {
        run.bReached = true;
    }
    // Drain what is left, so the child never blocks on a full pipe while it shuts down.
    char rest[4096];
    while (read(out[0], rest, sizeof rest) > 0) {
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (marker.empty()) {
        run.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// Names every human player of the embedded server's database, as a player who has chosen a name has it.
bool NamePlayers(const std::filesystem::path& data) {
    rb::server::Storage storage;
    std::string error;
    if (!storage.Open((data / "server.db").string(), error)) {
        std::fprintf(stderr, "bench: cannot open the server's database: %s\n", error.c_str());
        return false;
    }
    int named = 0;
    for (rb::server::PlayerRecord player : storage.LoadPlayers()) {
        if (!player.IsAi) {
            player.Name = "Bench";
            storage.SaveName(player);
            ++named;
        }
    }
    return named > 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("rb_bench_startup_" + std::to_string(getpid()));
    const std::string device = "bench-" + std::to_string(getpid());
    const auto startClient = [&](const std::string& marker) {
        return Spawn(
            {RB_CLIENT_EXE, "--headless", "--data-dir", data.string(), "--device-id", device, "--quit-after", "20"},
            marker);
    };
    std::vector<double> spawn, startup, memory, lobby, lobbyMemory;
    for (int i = 0; i < runs; ++i) {
        spawn.push_back(Spawn({"/bin/true"}, "").Milliseconds);
        // A fresh data folder each run: a new device, as a player's first start is.
        std::filesystem::remove_all(data);
        const Run client = startClient("naming panel shown");
        if (!client.bReached) {
            std::fprintf(stderr, "bench: the client never reached the naming panel\n");
            return 1;
        }
        startup.push_back(client.Milliseconds);
        memory.push_back(client.PeakMegabytes);
        // The same device again once its player has a name: the start goes on to the lobby.
        if (!NamePlayers(data)) {
            std::fprintf(stderr, "bench: the first start left no player to name\n");
            return 1;
        }
        const Run named = startClient("procedure ProcedureGame");
        if (!named.bReached) {
            std::fprintf(stderr, "bench: the named player's client never reached the lobby\n");
            return 1;
        }
        lobby.push_back(named.Milliseconds);
        lobbyMemory.push_back(named.PeakMegabytes);
    }
    std::filesystem::remove_all(data);
    const double start = Median(startup);
    const double peak = Median(memory);
    std::printf("\n%-58s %10s %10s\n", "figure (median of the runs)", "value", "goal");
    std::printf("%-58s %8.1fms %s%6.0fms  %s\n", "process start to the naming panel, headless, loopback", start, "< ",
                150.0, start < 150 ? "met" : "MISSED");
    const double toLobby = Median(lobby);
    std::printf("%-58s %8.1fms %s%6.0fms  %s\n", "process start to the lobby, named player, headless, loopback",
                toLobby, "< ", 150.0, toLobby < 150 ? "met" : "MISSED");
    std::printf("%-58s %8.1fms\n", "  baseline: a bare spawn of /bin/true", Median(spawn));
    std::printf("%-58s %8.1fMB %s%6.0fMB  %s\n", "headless client's peak memory, to the naming panel", peak, "< ", 60.0,
                peak < 60 ? "met" : "MISSED");
    const double lobbyPeak = Median(lobbyMemory);
    std::printf("%-58s %8.1fMB %s%6.0fMB  %s\n", "headless client's peak memory, to the lobby", lobbyPeak, "< ", 60.0,
                lobbyPeak < 60 ? "met" : "MISSED");
    return 0;
}
