#pragma once

#include <cstdint>
#include <string>

namespace rb::server {

struct LoadBotOptions {
    std::string Host = "127.0.0.1";
    uint16_t LoginPort = 8088;
    int Connections = 10;
    int Seconds = 10;
    std::string UserPrefix = "loadbot";
    std::string Password = "qwbnek319284";
    std::string Version = "1.0.0";
    std::string BoardPath; // empty: the shipped board
    // Whose peak memory to report; 0 = this process (the in-process server).
    int ServerPid = 0;
};

struct LoadBotReport {
    int Connected = 0;
    int64_t Turns = 0;
    double Seconds = 0;
    double TurnsPerSecond = 0;
    double P50Ms = 0;
    double P99Ms = 0;
    int64_t Replies = 0;
    int64_t Errors = 0;
    int64_t PeakMemoryKb = 0;

    std::string Text() const;
};

// Protocol-level players: each logs in over HTTP, verifies on the gateway, names itself, enters the cell and
// plays turns (throw, enter the node, sometimes buy the house, give up when broke) as fast as the server
// answers, for a bounded time on loopback. Latency is from a request to its own reply.
class LoadBot {
public:
    explicit LoadBot(LoadBotOptions options) : m_Options(std::move(options)) {}
    LoadBotReport Run();

private:
    LoadBotOptions m_Options;
};

// VmHWM of /proc/<pid>/status in kB (0 = this process); 0 when it cannot be read.
int64_t PeakMemoryKb(int pid);

} // namespace rb::server
