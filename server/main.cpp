// ringboard-server: the development server on the command line.
#include "server/DevServer.h"
#include "server/game/Printable.h"
#include "server/cluster/GameNode.h"
#include "server/cluster/GatewayNode.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <spdlog/spdlog.h>
#include <thread>

namespace {
// Written by the signal handler and polled by the main loop. The handler only sets this flag
// because very little else may be done inside one; the actual shutdown happens in main.
std::atomic<bool> g_Stop{false};
void OnSignal(int) {
    g_Stop = true;
}
} // namespace

// An exception that escapes ends the process with its message, which is all a command-line tool can do.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    rb::server::ServerSettings s;
    std::string settingsFile;
    CLI::App app{"Ringboard development server"};
    app.add_option("--settings", settingsFile, "JSON settings file, read before the other options");
    // Parse once for the settings file so that the command line overrides it. Help is left to the full
    // parse below, which knows every option.
    app.allow_extras();
    app.set_help_flag();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (!settingsFile.empty()) {
        std::string error;
        if (!rb::server::LoadSettingsFile(settingsFile, s, error)) {
            std::fprintf(stderr, "%s\n", rb::server::Printable(error, 1024).c_str());
            return 2;
        }
    }
    CLI::App opts{"Ringboard development server"};
    opts.add_option("--settings", settingsFile, "JSON settings file, read before the other options");
    opts.add_option("--host", s.Host, "address to bind (loopback by default)");
    opts.add_option("--login-port", s.LoginPort, "login service port, 0 picks a free one");
    opts.add_option("--gateway-port", s.GatewayPort, "gateway port, 0 picks a free one");
    opts.add_flag("--web", s.Web, "open the web door: the page, its login service and its WebSocket, one port");
    opts.add_option("--web-port", s.WebPort, "web door port, 0 picks a free one");
    opts.add_option("--web-root", s.WebRoot, "the page's folder (build/web/page)");
    opts.add_option("--db", s.DatabasePath,
                    "SQLite database file, :memory:, or a PostgreSQL database as postgresql://... (a cluster's)");
    opts.add_option("--cluster-role", s.ClusterRole,
                    "game or gateway: a process of a cluster (docs/server-scaling.md); its NATS address (NatsUrl) "
                    "comes from the settings file")
        ->check(CLI::IsMember({"", "game", "gateway"}));
    opts.add_option("--node", s.ClusterNode, "with --cluster-role game: this process's index in the shard map");
    opts.add_option("--nodes", s.ClusterNodes, "game processes in the shard map");
    opts.add_option("--seed", s.Seed, "seed of the dice and every other random rule");
    opts.add_option("--ai-players", s.AiPlayers, "computer players that take turns");
    opts.add_option("--board", s.BoardPath, "scene file holding the board");
    opts.add_option("--cell-capacity", s.CellCapacity, "pawns one cell holds; more players fill more cells");
    opts.add_option("--io-threads", s.GatewayIoThreads, "gateway io threads; 0 (the default) is one per core");
    opts.add_option("--flush-ms", s.FlushIntervalMs,
                    "how long a connection's frames gather before one write (default 1); 0 writes at once");
    opts.add_option("--round-ms", s.GameRoundMs,
                    "how often at most the game takes a round of requests, stored in one commit (default 1); 0: "
                    "as soon as it is free");
    opts.add_flag("--debug-commands", s.DebugCommands, "take debug commands (money, places) from clients");
    // Fault injection, to see what the client makes of a bad network or a bad login service. All off by default.
    opts.add_option("--fault-delay-ms", s.Faults.DelayMs, "fault: hold every frame the gateway sends this many ms");
    opts.add_option("--fault-drop", s.Faults.DropMessage,
                    "fault: drop a connection at the --fault-drop-at-th occurrence of this message, sent or "
                    "received, by schema name (e.g. ThrowDiceResp); the message itself is not sent or handled");
    opts.add_option("--fault-drop-at", s.Faults.DropAt, "fault: which occurrence of --fault-drop drops (from 1)");
    opts.add_option("--fault-cut", s.Faults.CutMessage,
                    "fault: at the --fault-cut-at-th time the gateway sends this message (schema name), send half "
                    "of its frame and close");
    opts.add_option("--fault-cut-at", s.Faults.CutAt, "fault: which occurrence of --fault-cut is cut (from 1)");
    opts.add_option("--fault-login-status", s.Faults.LoginStatus,
                    "fault: answer every login request (/login) with this HTTP status, logging no one in");
    try {
        opts.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return opts.exit(e);
    }

    std::unique_ptr<rb::server::DevServer> server;
    std::unique_ptr<rb::server::GameNode> node;
    std::unique_ptr<rb::server::GatewayNode> door;
    if (s.ClusterRole == "game") {
        node = std::make_unique<rb::server::GameNode>(s);
        if (!node->Start()) {
            std::fprintf(stderr, "ringboard-server: %s\n", node->Error().c_str());
            return 1;
        }
        std::printf("game node %d ready\n", s.ClusterNode);
    } else if (s.ClusterRole == "gateway") {
        door = std::make_unique<rb::server::GatewayNode>(s);
        if (!door->Start()) {
            std::fprintf(stderr, "ringboard-server: %s\n", door->Error().c_str());
            return 1;
        }
        std::printf("login %s\ngateway %s\n", door->LoginAddress().c_str(), door->GatewayAddress().c_str());
    } else {
        server = std::make_unique<rb::server::DevServer>(s);
        if (!server->Start()) {
            std::fprintf(stderr, "ringboard-server: %s\n", rb::server::Printable(server->Error(), 1024).c_str());
            return 1;
        }
        std::printf("login %s\ngateway %s\n", server->LoginAddress().c_str(), server->GatewayAddress().c_str());
        if (s.Web) {
            std::printf("web http://%s/\n", server->WebAddress().c_str());
        }
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_Stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0; // each stops as it goes
}
