// ringboard: the game client, with the development server embedded unless --login names a login service.
#include <CLI/CLI.hpp>

#include <dlfcn.h>
#include <link.h>

#include <csignal>
#include <cstring>

#include "app/ClientApp.h"
#include "bot/BotPersona.h"

// libdbus, which SDL opens with a window, keeps a buffer for the life of the process, and so does the Mesa
// driver (*_dri.so) behind an accelerated renderer; sanitizer builds would report them at every exit. The
// sanitizer runtime looks the function up by this name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:_dri.so\n";
}

namespace {

// The renderer unloads its Mesa driver when the window closes, before the leak check runs, and a leak in an
// unloaded library names no module a suppression could match. Kept loaded, it is matched.
void KeepGraphicsDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}

} // namespace

// An exception that escapes ends the process with its message, which is all a command-line tool can do.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    rb::ClientApp::Options options;
    CLI::App cli{"Ringboard: the board game client (embeds the development server by default)"};
    cli.add_flag("--headless", options.bHeadless, "run without a window and print the play log");
    cli.add_option("--login", options.Login, "login service HOST:PORT to use instead of the embedded server");
    cli.add_option("--device-id", options.DeviceId, "device identifier the login user id is derived from");
    cli.add_option("--data-dir", options.DataDir, "folder for settings, the embedded server's database, crash reports");
    cli.add_option("--log-file", options.LogFile, "file receiving the engine log and the play log as they happen");
    cli.add_option("--language", options.Language, "language to run in (ChineseSimplified, English, ...)");
    cli.add_option("--screenshot", options.Screenshot, "PNG file to save a frame to");
    cli.add_option("--after", options.ScreenshotAfter, "seconds after start at which the screenshot is taken")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--quit-after", options.QuitAfter, "seconds after which the client quits")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--diagnostics", options.bDiagnostics,
                 "development aids over the game: key A draws the server's AOI grid, cloud controls on screen");
    cli.add_option("--ai-players", options.AiPlayers, "computer players of the embedded server")
        ->check(CLI::Range(0, 64));
    std::string bot;
    CLI::Option* botOption =
        cli.add_option("--bot", bot, "an autopilot plays through the game's forms: " + rb::BotPersonaNames())
            ->check([](const std::string& name) {
                return rb::ParseBotPersona(name) ? std::string() : "unknown persona " + name;
            });
    cli.add_option("--seed", options.BotSeed, "the autopilot's seed: the same seed makes the same decisions")
        ->needs(botOption);
    cli.add_option("--turns", options.BotTurns, "turns the autopilot plays before the client quits")
        ->check(CLI::NonNegativeNumber)
        ->needs(botOption);
    cli.add_option("--speed", options.BotSpeed, "game time runs this many times as fast while the autopilot plays")
        ->check(CLI::Range(0.1, 20.0))
        ->needs(botOption);
    // A recording holds no credential, but the whole game as played: it is written for its owner's eyes only.
    CLI::Option* record = cli.add_option(
        "--record", options.Record,
        "write the session to FILE (gateway frames, login-service exchanges, frame times; readable by you only)");
    CLI::Option* replay = cli.add_option(
        "--replay", options.Replay,
        "play a recorded session back, with no server and no network; stops where the client sends otherwise");
    replay->excludes(record);
    for (const char* recorded : {"--login", "--data-dir", "--device-id", "--language", "--ai-players", "--bot"}) {
        // The recording holds what these would choose.
        replay->excludes(recorded);
    }
    cli.add_option("--width", options.Width, "window width in pixels")->check(CLI::Range(160, 4096));
    cli.add_option("--height", options.Height, "window height in pixels")->check(CLI::Range(160, 4096));
    try {
        cli.parse(argc, argv);
        if (!options.Login.empty()) {
            const std::size_t colon = options.Login.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == options.Login.size()) {
                throw CLI::ValidationError("--login", "expected HOST:PORT, got " + options.Login);
            }
        }
        if (!bot.empty()) {
            options.Bot = rb::ParseBotPersona(bot);
        }
    } catch (const CLI::ParseError& error) {
        return cli.exit(error);
    }

    // Ctrl-C ends the game the way closing its window does, so settings are saved and the server stops.
    std::signal(SIGINT, [](int) { rb::ClientApp::RequestQuit(); });
    std::signal(SIGTERM, [](int) { rb::ClientApp::RequestQuit(); });
    rb::ClientApp app(options);
    if (!app.Start()) {
        return 1;
    }
    KeepGraphicsDriversLoaded();
    const int status = app.Run();
    app.Stop();
    return status;
}
