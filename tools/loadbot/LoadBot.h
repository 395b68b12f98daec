#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
    // io threads the bots are spread over; one thread alone would make the bots the limit at thousands.
    int Threads = 4;
    // Requests per second offered by all bots together, spread evenly over them; 0: each bot sends its next
    // request as soon as the last one is answered.
    double RequestsPerSecond = 0;
    // Every request a client makes, in turn between two turns; else turns alone.
    bool EveryRequestKind = true;
    // Measuring starts once every connected bot is in its cell, or after this long at most.
    int JoinSeconds = 60;
    // A bot whose connection is lost logs in again (the server restarting); else it counts an error and stops.
    bool Reconnect = false;
    // When set, each bot's last word of what it owns is written there at the end (one JSON object a line).
    std::string RecordPath;
    // Called on Run's thread as measuring starts: a test can act on the server with every bot in its cell.
    std::function<void()> OnMeasuring;
};

// The replies to one kind of request: how many, and how long each took from the request.
struct RequestKindFigures {
    uint16_t Request = 0;
    int64_t Replies = 0;
    double P50Ms = 0;
    double P99Ms = 0;
    double MaxMs = 0;
};

struct LoadBotReport {
    static constexpr size_t kMaxKinds = 24;

    int Connected = 0;
    double JoinSeconds = 0; // until every bot was in its cell
    int64_t Turns = 0;
    double Seconds = 0;
    double TurnsPerSecond = 0;
    double P50Ms = 0; // over every reply
    double P99Ms = 0;
    int64_t Replies = 0;
    double RequestsPerSecond = 0;
    int64_t Deliveries = 0; // every frame the bots received, replies or not
    double DeliveriesPerSecond = 0;
    int64_t Errors = 0;
    int64_t Reconnects = 0;
    int64_t PeakMemoryKb = 0;
    std::array<RequestKindFigures, kMaxKinds> Kinds{};
    size_t KindCount = 0;

    std::string Text() const;
    // The tool's exit status: 0 only when some bot played and nothing went wrong, so that a script sees a run
    // that reported errors as failed.
    int ExitStatus() const { return Connected > 0 && Errors == 0 ? 0 : 1; }
};

// Protocol-level players: each logs in over HTTP, verifies on the gateway, names itself, enters the cell and
// plays turns (throw, enter the node, sometimes buy the house or bet, give up when broke), with every other
// request a client makes between turns, for a bounded time on loopback. Latency is from a request to its own
// reply (a refusal is a reply); a reply later than 10 s, a refusal no client would get, a reply that does not
// decode and a lost connection are errors.
class LoadBot {
public:
    explicit LoadBot(LoadBotOptions options) : m_Options(std::move(options)) {}
    LoadBotReport Run();

private:
    LoadBotOptions m_Options;
};

// VmHWM of /proc/<pid>/status in kB (0 = this process); 0 when it cannot be read.
int64_t PeakMemoryKb(int pid);

// The name a request is known by in reports ("ThrowDiceReq"), or its id.
std::string RequestName(uint16_t id);

} // namespace rb::server
