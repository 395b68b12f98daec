// ringboard-loadbot: protocol-level load against a running server.
#include "tools/loadbot/LoadBot.h"

#include <CLI/CLI.hpp>
#include <cstdio>

// An exception that escapes ends the process with its message, which is all a command-line tool can do.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    rb::server::LoadBotOptions o;
    CLI::App app{"Ringboard load bot"};
    app.add_option("--host", o.Host, "login service host (loopback by default)");
    app.add_option("--login-port", o.LoginPort, "login service port");
    app.add_option("-n,--connections", o.Connections, "players to simulate (1 to 20000)");
    app.add_option("-t,--seconds", o.Seconds, "how long to play (1 to 3600)");
    app.add_option("--user-prefix", o.UserPrefix, "user identifiers are this prefix and an index");
    app.add_option("--password", o.Password, "login password");
    app.add_option("--board", o.BoardPath, "scene file holding the board");
    app.add_option("--server-pid", o.ServerPid, "process whose peak memory to report");
    app.add_option("--threads", o.Threads, "io threads the bots are spread over");
    app.add_option("--rate", o.RequestsPerSecond, "requests per second of all bots together (0: as fast as answered)");
    app.add_flag("!--turns-only", o.EveryRequestKind, "turns alone, not every kind of request between them");
    app.add_flag("--reconnect", o.Reconnect, "log in again when the connection is lost (a server restarting)");
    app.add_option("--record", o.RecordPath, "file to write what each bot was told it owns (JSON lines)");
    CLI11_PARSE(app, argc, argv);
    const auto report = rb::server::LoadBot(o).Run();
    std::printf("%s\n", report.Text().c_str());
    return report.ExitStatus();
}
