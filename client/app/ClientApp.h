#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/PlayLog.h"
#include "bot/BotPersona.h"
#include "engine/RepeatFilter.h"

namespace rb::engine {
class Clock;
}
namespace rb::server {
class DevServer;
}
namespace rb::sdl {
class FrontEnd;
}

namespace rb {

class Autopilot;
class ProtocolInspector;
class SessionRecorder;
class SessionReplay;

// The running client: the embedded development server (unless a login service is named), the front-end
// (a window, or offscreen when headless) and the start-up scene, driven by the real clock.
class ClientApp {
public:
    struct Options {
        bool bHeadless = false;
        // host:port of a login service; empty starts the development server in-process on free loopback ports.
        std::string Login;
        std::string DeviceId;
        // Settings, the embedded server's database, crash reports; empty: the platform's data folder.
        std::string DataDir;
        std::string LogFile;
        std::string Language;
        std::string Screenshot;
        double ScreenshotAfter = 0.0;
        // Negative: until the window is closed or the game quits.
        double QuitAfter = -1.0;
        int AiPlayers = 0;
        // The AOI view and the cloud controls over the game scene.
        bool bDiagnostics = false;
        int Width = 540;
        int Height = 960;
        // False leaves the play log off the standard output (tests read Log().Lines()).
        bool bPrintPlayLog = true;
        // An autopilot plays through the forms; none leaves the controls to the person at the window.
        std::optional<EBotPersona> Bot;
        std::uint64_t BotSeed = 1;
        int BotTurns = -1;
        float BotSpeed = 1.0f;
        // A session recording to write (every gateway frame, HTTP exchange and frame time), or to play back
        // instead of any server and network (docs/recording-format.md).
        std::string Record;
        std::string Replay;
    };

    explicit ClientApp(Options options);
    ~ClientApp();
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    // Everything up to loading the start-up scene; false (the reason logged) when the client cannot run.
    bool Start();
    // Frames until the game quits, the window is closed or the time is up. Answers the exit status.
    int Run();
#ifdef __EMSCRIPTEN__
    // The browser's Run: frames are the page's, so this returns at once and `ended` is told the exit status when
    // the game ends.
    void RunInPage(std::function<void(int status)> ended);
#endif
    void Stop();

    PlayLog& Log() {
        return m_PlayLog;
    }
    // Null when no front-end could be opened.
    sdl::FrontEnd* FrontEnd() {
        return m_FrontEnd.get();
    }
    // The login service the client asks: the embedded server's or the one named.
    const std::string& LoginAddress() const {
        return m_LoginAddress;
    }

    // Safe from a signal handler: the game quits at its next frame.
    static void RequestQuit();

    // The "VersionInfo" text with every login address set to `login`, so start-up asks that service.
    static std::string PointVersionInfoAt(const std::string& versionInfo, const std::string& login);

private:
    bool OpenLogFile();
    bool HasServer() const;
    // After the last frame: the play log's last line, the session's end; answers the exit status.
    int Finish();
    bool StartServer();
    void StartAutopilot(bool bHeadless);
    void StoreLanguage();
    // Before the engine starts: the replay's file read and checked, its data folder, device and clock set.
    bool PrepareReplay();
    // Once the login service is known: the recording's header written, or the replay put beneath the network.
    bool StartSession(bool bHeadless);
    std::string SessionHeader(bool bHeadless) const;
    void StopSession(int exitStatus);

    Options m_Options;
    PlayLog m_PlayLog;
#if RB_EMBEDDED_SERVER
    std::unique_ptr<server::DevServer> m_Server;
#endif
    std::shared_ptr<engine::Clock> m_Clock;
    std::unique_ptr<SessionRecorder> m_Recorder;
    std::shared_ptr<SessionReplay> m_Replay;
    // The replay's own data folder, removed at the end: a replay never touches the player's settings.
    std::string m_ReplayFolder;
    std::int64_t m_StartedUnixMs = 0;
    bool m_bRecordedHeadless = false;
    int m_ReplayHook = 0;
    std::unique_ptr<sdl::FrontEnd> m_FrontEnd;
    std::unique_ptr<Autopilot> m_Autopilot;
    // Only in a window with the debug setting on.
    std::unique_ptr<ProtocolInspector> m_Inspector;
    std::ofstream m_LogFile;
    // The engine's lines to the file (any thread, under the file's lock).
    engine::RepeatFilter m_FileRepeats;
    std::chrono::steady_clock::time_point m_LogFileOpened;
    int m_LogSink = 0;
    int m_QuitHook = 0;
    // Tells the play log when the requested screenshot was saved.
    int m_ShotHook = 0;
    std::string m_LoginAddress;
    bool m_bStarted = false;
};

} // namespace rb
