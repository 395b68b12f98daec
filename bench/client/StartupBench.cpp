// Start-up of the headless client on loopback, with its embedded server: from process start to the lobby's
// first screen as the play log reports it, and the process's peak memory. A bare spawn of /bin/true is the
// baseline run beside it, so the figure says what the client itself adds.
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("rb_bench_startup_" + std::to_string(getpid()));
    std::vector<double> spawn, startup, memory;
    for (int i = 0; i < runs; ++i) {
        spawn.push_back(Spawn({"/bin/true"}, "").Milliseconds);
        // A fresh data folder each run: a new device, as a player's first start is.
        std::filesystem::remove_all(data);
        const Run client = Spawn({RB_CLIENT_EXE, "--headless", "--data-dir", data.string(), "--quit-after", "20"},
                                 "naming panel shown");
        if (!client.bReached) {
            std::fprintf(stderr, "bench: the client never reached the naming panel\n");
            return 1;
        }
        startup.push_back(client.Milliseconds);
        memory.push_back(client.PeakMegabytes);
    }
    std::filesystem::remove_all(data);
    const double start = Median(startup);
    const double peak = Median(memory);
    std::printf("\n%-58s %10s %10s\n", "figure (median of the runs)", "value", "goal");
    std::printf("%-58s %8.1fms %s%6.0fms  %s\n", "process start to the naming panel, headless, loopback", start, "< ",
                150.0, start < 150 ? "met" : "MISSED");
    std::printf("%-58s %8.1fms\n", "  baseline: a bare spawn of /bin/true", Median(spawn));
    std::printf("%-58s %8.1fMB %s%6.0fMB  %s\n", "headless client's peak memory", peak, "< ", 60.0,
                peak < 60 ? "met" : "MISSED");
    return 0;
}
