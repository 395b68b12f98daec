#include "app/ClientApp.h"

#include <SDL.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "ads/AdService.h"
#include "ads/MonetizatioUtility.h"
#include "app/ClientComponents.h"
#include "app/SessionRecorder.h"
#include "app/SessionRedaction.h"
#include "app/SessionReplay.h"
#include "bot/Autopilot.h"
#include "diag/DiagnosticsScene.h"
#include "diag/ProtocolInspector.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "engine/RealClock.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/WakeSignal.h"
#include "engine/input/Screen.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/localization/Language.h"
#include "framework/network/TcpNetworkChannel.h"
#include "framework/setting/SettingComponent.h"
#include "login/TimeUtility.h"
#include "login/VersionInfo.h"
#include "net/ClientAPI.h"
#include "sdl/FrontEnd.h"
#if RB_EMBEDDED_SERVER
#include "server/DevServer.h"
#endif
#include "shell/Constant.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "ui/MessageBox.h"

namespace rb {

using engine::Log;
using engine::LogLevel;

namespace {

// Engine lines come from any thread, play-log lines from the main one; both go to the one file.
std::mutex g_FileMutex;
std::atomic<bool> g_QuitRequested{false};

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "error";
}

// A deployment setting in seconds; what does not read as a number of seconds keeps the default.
float SecondsSetting(const std::string& name, float defaultSeconds) {
    const std::string text = DeploymentSettings::Get(name, "");
    char* end = nullptr;
    const float seconds = std::strtof(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0f) {
        if (!text.empty()) {
            Log::Warning("setting " + name + " is not a number of seconds: " + text);
        }
        return defaultSeconds;
    }
    return seconds;
}

} // namespace

void ClientApp::RequestQuit() {
    g_QuitRequested = true;
}

ClientApp::ClientApp(Options options) : m_Options(std::move(options)) {}

ClientApp::~ClientApp() {
    Stop();
}

std::string ClientApp::PointVersionInfoAt(const std::string& versionInfo, const std::string& login) {
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(versionInfo, nullptr, false);
    if (!document.is_object()) {
        document = nlohmann::ordered_json::object();
    }
    const std::string version = document.contains("GameVersion") && document["GameVersion"].is_string()
                                    ? document["GameVersion"].get<std::string>()
                                    : std::string("1.0.0");
    document["GameVersion"] = version;
    nlohmann::ordered_json& allowed = document["AllowVers"];
    if (!allowed.is_array()) {
        allowed = nlohmann::ordered_json::array();
    }
    bool bListed = false;
    for (auto& entry : allowed) {
        if (entry.is_object()) {
            entry["Login"] = login;
            bListed = bListed || (entry.contains("Ver") && entry["Ver"] == version);
        }
    }
    // The client asks the entry of its own version; without one it would have no login address at all.
    if (!bListed) {
        allowed.push_back({{"Ver", version}, {"Login", login}, {"Gateway", ""}, {"Desc", "ringboard --login"}});
    }
    return document.dump(4);
}

bool ClientApp::OpenLogFile() {
    if (m_Options.LogFile.empty()) {
        return true;
    }
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(m_Options.LogFile).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
    }
    m_LogFile.open(m_Options.LogFile, std::ios::out | std::ios::trunc);
    m_LogFileOpened = std::chrono::steady_clock::now();
    if (!m_LogFile) {
        std::fprintf(stderr, "ringboard: cannot write the log file %s\n", m_Options.LogFile.c_str());
        return false;
    }
    // The engine's lines as the console has them: a flood of one line is a few lines a second and a count.
    m_LogSink = Log::AddSink([this](LogLevel level, const std::string& text) {
        std::lock_guard lock(g_FileMutex);
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_LogFileOpened).count();
        m_FileRepeats.Offer(std::string(LevelName(level)) + ": " + text, now, [this](const std::string& line) {
            m_LogFile << line << '\n';
            m_LogFile.flush();
        });
    });
    m_PlayLog.AddWriter([this](const std::string& line) {
        std::lock_guard lock(g_FileMutex);
        m_LogFile << "play: " << line << '\n';
        m_LogFile.flush();
    });
    return true;
}

bool ClientApp::StartServer() {
    if (m_Replay) {
        m_PlayLog.Write("replay " + m_Options.Replay + ": login " + m_LoginAddress + " as recorded, no network");
        return true;
    }
    if (!m_Options.Login.empty()) {
        m_LoginAddress = m_Options.Login;
        m_PlayLog.Write("login service " + m_LoginAddress);
        return true;
    }
#if RB_EMBEDDED_SERVER
    server::ServerSettings settings;
    settings.Host = "127.0.0.1";
    settings.LoginPort = 0;
    settings.GatewayPort = 0;
    settings.AiPlayers = m_Options.AiPlayers;
    // One player on the player's own machine: a thread per core would only add idle wake-ups.
    settings.GatewayIoThreads = 1;
    // Offline play on the player's own machine: the debug commands of the client's menu may change it.
    settings.DebugCommands = true;
    // Beside the client's settings, so a player keeps the name and money of the last run.
    settings.DatabasePath = (std::filesystem::path(engine::Application::PersistentDataPath()) / "server.db").string();
    m_Server = std::make_unique<server::DevServer>(settings);
    if (!m_Server->Start()) {
        Log::Error("the development server did not start: " + m_Server->Error());
        m_Server.reset();
        return false;
    }
    // Offline play is a development deployment of its own; its advertisements come from the stand-in service.
    if (DeploymentSettings::Get(MonetizatioUtility::GameIdSetting, "").empty()) {
        DeploymentSettings::Set(MonetizatioUtility::GameIdSetting, "1000001");
    }
    m_LoginAddress = m_Server->LoginAddress();
    m_PlayLog.Write("development server: login " + m_LoginAddress + ", gateway " + m_Server->GatewayAddress());
    return true;
#else
    Log::Error("this build has no development server inside: a login service must be named");
    return false;
#endif
}

void ClientApp::StoreLanguage() {
    // The stored choice is what start-up honours first, as a player's own setting would be.
    engine::GameObject* holder = engine::GameObject::Create("LanguageChoice");
    auto* store = holder->AddComponent<framework::SettingComponent>();
    store->SetString(Constant::Setting::Language, m_Options.Language);
    store->Save();
    engine::Engine::Reset(m_Clock);
    framework::FrameworkRegistry::Clear();
}

bool ClientApp::Start() {
    Stop();
    if (!m_Options.Language.empty() && !framework::ParseLanguage(m_Options.Language)) {
        std::fprintf(stderr, "ringboard: unknown language %s\n", m_Options.Language.c_str());
        return false;
    }
    if (!OpenLogFile()) {
        return false;
    }
    if (m_Options.bPrintPlayLog) {
        m_PlayLog.AddWriter([](const std::string& line) {
            std::fputs((line + "\n").c_str(), stdout);
            std::fflush(stdout);
        });
    }
    // The console keeps to warnings and errors so the play log stays readable; the log file has every line.
    Log::SetConsoleLevel(LogLevel::Warning);
    spdlog::default_logger()->set_level(spdlog::level::warn);

    if (!m_Options.DataDir.empty()) {
        engine::Application::SetPersistentDataPath(m_Options.DataDir);
    }
    if (!m_Options.DeviceId.empty()) {
        engine::Application::SetDeviceUniqueIdentifier(m_Options.DeviceId);
    }
    if (!m_Options.Replay.empty() && !PrepareReplay()) {
        m_Replay.reset();
        return false;
    }
    if (!m_Options.Record.empty()) {
        m_Recorder = std::make_unique<SessionRecorder>(m_Options.Record);
        m_Clock = m_Recorder->Clock();
    } else if (!m_Replay) {
        m_Clock = std::make_shared<engine::RealClock>();
    }
    engine::Engine::Reset(m_Clock);
    framework::FrameworkRegistry::Clear();
    GameEntry::ClearProperties();
    if (!m_Options.Language.empty()) {
        StoreLanguage();
    }
    m_PlayLog.Start();
    g_QuitRequested = false;
    m_QuitHook = engine::Engine::AddHook(engine::FramePhase::Input, [] {
        if (g_QuitRequested.exchange(false)) {
            engine::Application::Quit();
        }
    });
    if (!StartServer()) {
        m_PlayLog.Stop();
        return false;
    }
    const std::optional<std::string> versionInfo = engine::Resources::LoadText("VersionInfo");
    engine::Resources::SetOverride("VersionInfo", PointVersionInfoAt(versionInfo.value_or("{}"), m_LoginAddress));

    sdl::FrontEnd::Options display;
    display.bHeadless = m_Options.bHeadless;
    display.Width = m_Options.Width;
    display.Height = m_Options.Height;
    m_FrontEnd = std::make_unique<sdl::FrontEnd>(display);
    if (!m_FrontEnd->Open()) {
        // The game still runs, without a picture: the play log tells what happens.
        Log::Warning("no front-end; running without drawing");
        m_FrontEnd.reset();
    }
    // Without a display the front-end is headless whatever was asked.
    const bool bHeadless = !m_FrontEnd || m_FrontEnd->IsHeadless();
    if (!bHeadless) {
        m_Inspector = ProtocolInspector::CreateIfEnabled();
    }
    // Nobody can watch a video without a window: there a shown one ends as watched at once.
    ads::AdService::Options adOptions;
    adOptions.ReadySeconds = SecondsSetting("AD_READY_SECONDS", adOptions.ReadySeconds);
    adOptions.VideoSeconds = SecondsSetting("AD_VIDEO_SECONDS", adOptions.VideoSeconds);
    adOptions.bInstant = bHeadless;
    ads::AdService::Configure(adOptions);
    m_PlayLog.Write(std::string("ringboard ") + (bHeadless ? "headless" : "window") + ", data " +
                    engine::Application::PersistentDataPath());
    if (m_FrontEnd && m_FrontEnd->IsHeadless()) {
        // No one is there to see a browser open; the play log shows where it would have gone.
        engine::Application::SetUrlOpener([this](const std::string& url) {
            m_PlayLog.Write("open " + url);
            return true;
        });
    }
    if (!m_Options.Screenshot.empty()) {
        if (m_FrontEnd) {
            m_FrontEnd->RequestScreenshot(m_Options.Screenshot, m_Options.ScreenshotAfter);
            // The front-end saves after drawing; the next frame tells whether the picture is there (a file left by
            // an earlier run does not count).
            const auto requested = std::filesystem::file_time_type::clock::now();
            m_ShotHook = engine::Engine::AddHook(engine::FramePhase::Input, [this, requested] {
                if (m_FrontEnd->ScreenshotPending()) {
                    return;
                }
                std::error_code error;
                const bool bSaved = std::filesystem::last_write_time(m_Options.Screenshot, error) >= requested;
                m_PlayLog.Write((bSaved ? "screenshot " : "screenshot failed ") + m_Options.Screenshot);
                engine::Engine::RemoveHook(m_ShotHook);
                m_ShotHook = 0;
            });
        } else {
            Log::Error("no screenshot without a front-end: " + m_Options.Screenshot);
        }
    }

    // Before the first frame: nothing reaches the network or the clock until then.
    if (!StartSession(bHeadless)) {
        Stop();
        return false;
    }
    RegisterClientComponents();
    if (m_Options.bDiagnostics) {
        DiagnosticsScene::Attach();
    }
    if (!engine::SceneManager::LoadScene(0).IsValid()) {
        Log::Error("the start-up scene did not load");
        Stop();
        return false;
    }
    if (m_Options.Bot) {
        // A replayed autopilot presses as the recorded one did, window or not.
        StartAutopilot(m_Replay ? m_bRecordedHeadless : bHeadless);
    }
    m_bStarted = true;
    return true;
}

void ClientApp::StartAutopilot(bool bHeadless) {
    Autopilot::Options pilot;
    pilot.Persona = *m_Options.Bot;
    pilot.Seed = m_Options.BotSeed;
    pilot.Turns = m_Options.BotTurns;
    // Headless nobody watches: the bot presses as fast as the game lets it.
    pilot.PressInterval = bHeadless ? 0.0f : Autopilot::WindowPressInterval;
    pilot.GameSpeed = m_Options.BotSpeed;
    m_Autopilot = std::make_unique<Autopilot>(pilot, [this](const std::string& line) { m_PlayLog.Write(line); });
    m_Autopilot->Start();
    m_PlayLog.Write("autopilot " + std::string(BotPersonaName(pilot.Persona)) + ", seed " + std::to_string(pilot.Seed));
}

bool ClientApp::HasServer() const {
#if RB_EMBEDDED_SERVER
    return m_Server != nullptr;
#else
    return false;
#endif
}

#ifdef __EMSCRIPTEN__
void ClientApp::RunInPage(std::function<void(int status)> ended) {
    if (!m_bStarted || !m_FrontEnd) {
        ended(1);
        return;
    }
    m_FrontEnd->RunInPage({.QuitAfterSeconds = m_Options.QuitAfter, .MaxFrames = -1},
                          [this, ended = std::move(ended)] { ended(Finish()); });
}
#endif

int ClientApp::Run() {
    if (!m_bStarted) {
        return 1;
    }
    const double quitAfter = m_Options.QuitAfter;
    if (m_FrontEnd) {
        m_FrontEnd->Run({.QuitAfterSeconds = quitAfter, .MaxFrames = -1});
    } else {
        while (!engine::Application::QuitRequested() &&
               (quitAfter < 0.0 || engine::Time::RealtimeSinceStartup() < quitAfter)) {
            engine::Engine::Frame();
            const double toQuit =
                quitAfter < 0.0 ? engine::Engine::kMaxSleepSeconds : quitAfter - engine::Time::RealtimeSinceStartup();
            // A replay's clock says when each frame is; the loop has nothing to wait for.
            if (!engine::Engine::GetClock().IsManual()) {
                engine::WakeSignal::Wait(engine::Engine::SecondsToSleep(1.0 / 60.0, std::max(0.0, toQuit)));
            }
        }
    }
    return Finish();
}

int ClientApp::Finish() {
    const bool bShotMissing = m_FrontEnd && m_FrontEnd->ScreenshotPending();
    if (bShotMissing) {
        Log::Error("the game ended before the screenshot was due: " + m_Options.Screenshot);
    }
    m_PlayLog.Write("quit");
    const bool bDiverged = m_Replay && m_Replay->Divergence();
    const int status = bShotMissing || bDiverged || (!m_Options.Screenshot.empty() && !m_FrontEnd) ? 1 : 0;
    StopSession(status);
    return status;
}

void ClientApp::Stop() {
    if (m_bStarted || m_FrontEnd || HasServer() || m_Recorder || m_Replay) {
        m_Autopilot.reset();
        m_Inspector.reset();
        m_PlayLog.Stop();
        engine::Engine::RemoveHook(m_QuitHook);
        m_QuitHook = 0;
        engine::Engine::RemoveHook(m_ShotHook);
        m_ShotHook = 0;
        // As the game quits: the procedures leave while the components they reach are still there; then the
        // scene, whose channels close while the server still answers.
        if (GameEntry::Base != nullptr) {
            GameEntry::Base->ShutdownFramework();
        }
        StopSession(1);
        engine::Engine::Reset();
        m_Clock.reset();
        m_Replay.reset();
        m_Recorder.reset();
        framework::FrameworkRegistry::Clear();
        GameEntry::ClearProperties();
        m_FrontEnd.reset();
        // The front-end quits only its own subsystems; what SDL started for them (its D-Bus link) goes here.
        SDL_Quit();
#if RB_EMBEDDED_SERVER
        if (m_Server) {
            m_Server->Stop();
            m_Server.reset();
        }
#endif
        engine::Application::SetUrlOpener(nullptr);
        engine::Resources::ClearOverrides();
        ConfigData::VersionInfo::Reset();
        ClientAPI::Reset();
    }
    m_bStarted = false;
    if (!m_ReplayFolder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_ReplayFolder, error);
        m_ReplayFolder.clear();
    }
    if (m_LogSink != 0) {
        Log::RemoveSink(m_LogSink);
        m_LogSink = 0;
        // What was counted and not yet told is told now.
        std::lock_guard lock(g_FileMutex);
        m_FileRepeats.Flush(-1.0, [this](const std::string& line) { m_LogFile << line << '\n'; });
    }
    if (m_LogFile.is_open()) {
        m_LogFile.close();
    }
}

bool ClientApp::PrepareReplay() {
    const auto refuse = [](const std::string& error) {
        Log::Error(error);
        std::fprintf(stderr, "ringboard: %s\n", error.c_str());
        return false;
    };
    m_Replay = std::make_shared<SessionReplay>();
    std::string error;
    if (!m_Replay->Load(m_Options.Replay, error)) {
        return refuse(error);
    }
    const nlohmann::json header = nlohmann::json::parse(m_Replay->HeaderJson(), nullptr, false);
    if (!header.is_object() || !header.value("StartedUnixMs", nlohmann::json()).is_number_integer() ||
        !header.value("LoginAddress", nlohmann::json()).is_string() ||
        !header.value("DeviceId", nlohmann::json()).is_string()) {
        return refuse("the recording " + m_Options.Replay + " is damaged: its header lacks what a replay starts from");
    }
    m_StartedUnixMs = header["StartedUnixMs"].get<std::int64_t>();
    m_bRecordedHeadless = header.value("Headless", true);
    if (const nlohmann::json screen = header.value("Screen", nlohmann::json()); screen.is_array()) {
        const auto side = [&](size_t i) {
            return screen.size() == 2 && screen[i].is_number_integer() ? screen[i].get<int>() : 0;
        };
        if (side(0) < 160 || side(0) > 4096 || side(1) < 160 || side(1) > 4096) {
            return refuse("the recording " + m_Options.Replay + " is damaged: its screen size is not one a client has");
        }
        m_Options.Width = side(0);
        m_Options.Height = side(1);
    }
    if (const nlohmann::json bot = header.value("Bot", nlohmann::json()); bot.is_object()) {
        m_Options.Bot = ParseBotPersona(bot.value("Persona", std::string()));
        if (!m_Options.Bot) {
            return refuse("the recording " + m_Options.Replay + " is damaged: its autopilot has no persona");
        }
        m_Options.BotSeed = bot.value("Seed", m_Options.BotSeed);
        m_Options.BotTurns = bot.value("Turns", m_Options.BotTurns);
        m_Options.BotSpeed = bot.value("Speed", m_Options.BotSpeed);
    }
    m_LoginAddress = header["LoginAddress"].get<std::string>();
    // The settings the session started from, in a folder of the replay's own.
    std::string folder = (std::filesystem::temp_directory_path() / "ringboard-replay-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return refuse("cannot make a data folder for the replay in " + std::filesystem::temp_directory_path().string());
    }
    m_ReplayFolder = folder;
    engine::Application::SetPersistentDataPath(folder);
    if (header.contains("Settings") && header["Settings"].is_object()) {
        std::ofstream settings(std::filesystem::path(folder) / framework::SettingComponent::DefaultFileName);
        settings << header["Settings"].dump(1, '\t');
    }
    engine::Application::SetDeviceUniqueIdentifier(header["DeviceId"].get<std::string>());
    if (const auto gameId = header.value("AdGameId", std::string()); !gameId.empty()) {
        DeploymentSettings::Set(MonetizatioUtility::GameIdSetting, gameId);
    }
    m_Clock = m_Replay->Clock(!m_Options.bHeadless);
    return true;
}

std::string ClientApp::SessionHeader(bool bHeadless) const {
    nlohmann::json header;
    header["Client"] = "ringboard";
    header["StartedUnixMs"] = m_StartedUnixMs;
    // The login user identifier is made from it: with the password every client ships, the file would log in as
    // the player. The replay logs in as the placeholder's device, and compares what it sends redacted alike.
    header["DeviceId"] = std::string(RedactedSecret);
    header["LoginAddress"] = m_LoginAddress;
    header["AdGameId"] = DeploymentSettings::Get(MonetizatioUtility::GameIdSetting, "");
    header["Headless"] = bHeadless;
    // Pointer positions are in the screen's pixels: a replay draws at the same size for them to hit the same.
    header["Screen"] = {engine::Screen::Width(), engine::Screen::Height()};
    // The autopilot presses inside frames, which the recording does not keep: the replay runs it again.
    if (m_Options.Bot) {
        header["Bot"] = {{"Persona", BotPersonaName(*m_Options.Bot)},
                         {"Seed", m_Options.BotSeed},
                         {"Turns", m_Options.BotTurns},
                         {"Speed", m_Options.BotSpeed}};
    }
    // What the session starts from on this side: the language, the sound settings, the last advertisement.
    std::ifstream settings(std::filesystem::path(engine::Application::PersistentDataPath()) /
                           framework::SettingComponent::DefaultFileName);
    header["Settings"] = settings ? nlohmann::json::parse(settings, nullptr, false) : nlohmann::json();
    if (header["Settings"].is_discarded()) {
        header["Settings"] = nullptr;
    }
    return header.dump();
}

bool ClientApp::StartSession(bool bHeadless) {
    if (m_Recorder) {
        m_StartedUnixMs = TimeUtility::UnixTimestamp();
        std::string error;
        if (!m_Recorder->Start(SessionHeader(bHeadless), error)) {
            Log::Error(error);
            std::fprintf(stderr, "ringboard: %s\n", error.c_str());
            return false;
        }
        m_PlayLog.Write("recording " + m_Options.Record);
    } else if (m_Replay) {
        framework::TcpNetworkChannel::SetTransport(m_Replay);
        engine::HttpRequest::SetSubstitute(m_Replay);
        m_Replay->OnDiverged = [bHeadless = m_Options.bHeadless](const std::string& message) {
            MessageBox* boxes = MessageBox::Instance();
            if (bHeadless || boxes == nullptr) {
                engine::Application::Quit();
                return;
            }
            boxes->ShowOkBox(
                "回放与录像不符，确定后退出。\n" + message,
                [] {
                    engine::Application::Quit();
                    return true;
                },
                [] { engine::Application::Quit(); });
        };
        m_ReplayHook = engine::Engine::AddHook(engine::FramePhase::Draw, [this] {
            m_Replay->EndFrame();
            if (m_Replay->Finished()) {
                engine::Engine::RemoveHook(m_ReplayHook);
                m_ReplayHook = 0;
                engine::Application::Quit();
            }
        });
    } else {
        return true;
    }
    // The wall clock as the session's clock counts it, so a replay sees the same dates the recording did.
    TimeUtility::SetClock(
        [this] { return m_StartedUnixMs + static_cast<std::int64_t>(engine::Time::RealtimeSinceStartup() * 1000.0); });
    return true;
}

void ClientApp::StopSession(int exitStatus) {
    if (m_Recorder) {
        m_Recorder->Stop(exitStatus);
    }
    if (m_Replay) {
        engine::Engine::RemoveHook(m_ReplayHook);
        m_ReplayHook = 0;
        framework::TcpNetworkChannel::SetTransport(nullptr);
        engine::HttpRequest::SetSubstitute(nullptr);
        m_Replay->OnDiverged = nullptr;
    }
    TimeUtility::SetClock({});
}

} // namespace rb
