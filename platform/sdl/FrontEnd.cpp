#include "sdl/FrontEnd.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WakeSignal.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "sdl/AudioMixer.h"
#include "sdl/Display.h"
#include "sdl/DrawList.h"
#include "sdl/InputPump.h"
#include "sdl/MixerSoundBackend.h"
#include "sdl/ScenePainter.h"
#include "sdl/TextCache.h"
#include "sdl/TextureCache.h"
#include "sdl/UiPainter.h"

#include <SDL_image.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace rb::sdl {

using namespace rb::engine;

class FrontEnd::Impl {
public:
    explicit Impl(Options options) : Settings(std::move(options)), Input(Screen) {}

    Options Settings;
    Display Screen;
    TextCache Texts;
    TextureCache Textures;
    InputPump Input;
    AudioMixer Audio;
    // What each engine audio source started and may still stop (its one-shots excepted).
    std::map<int, std::vector<int>> SourceVoices;
    int InputHook = 0;
    int DrawHook = 0;
    // Input was pumped since the last frame began, so the coming frame need not.
    bool bPumped = false;
    bool bImageLibrary = false;
    std::string ScreenshotPath;
    double ScreenshotAfter = 0.0;
    // What is on screen, and the frame being recorded; a frame like the one on screen is not drawn again.
    DrawList OnScreen;
    DrawList Recording;
    bool bOnScreen = false;
    int DrawnFrames = 0;
    // The last frame differed from the one before: something moves, so the loop keeps to the frame clock.
    bool bPictureChanged = false;
    // Real time at which the picture changes by itself (a blinking caret).
    double NextChange = std::numeric_limits<double>::infinity();
    Uint64 FrameStartTicks = 0;
    // The page's frame loop: its limits, frames, and what it tells when it ends.
    RunLimits PageLimits;
    int PageFrames = 0;
    double PageFrameDue = 0.0;
    std::function<void()> PageEnded;
};

namespace {

FrontEnd* g_Open = nullptr;

// What shows where no camera looks: the start-up and login screens are all canvas.
const Color kNoCameraBackground{30.0f / 255.0f, 34.0f / 255.0f, 44.0f / 255.0f, 1.0f};

Camera* FirstCamera() {
    const std::vector<Camera*> cameras = Camera::AllCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

} // namespace

FrontEnd::FrontEnd() : FrontEnd(Options{}) {}

FrontEnd::FrontEnd(Options options) : m_Impl(std::make_unique<Impl>(std::move(options))) {}

FrontEnd::~FrontEnd() {
    Close();
}

bool FrontEnd::Open() {
    if (g_Open != nullptr && g_Open != this) {
        Log::Error("a front-end is already open");
        return false;
    }
    Close();
    Impl& impl = *m_Impl;
    Display::Options display{impl.Settings.bHeadless, impl.Settings.Width, impl.Settings.Height, impl.Settings.Title};
    if (!impl.Screen.Open(display)) {
        return false;
    }
    // PNG only: pictures of the game are PNG files, and the screenshot writer needs the library.
    impl.bImageLibrary = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!impl.bImageLibrary) {
        Log::Warning(std::string("PNG support missing: ") + IMG_GetError());
    }
    if (!impl.Texts.Open(impl.Screen.Renderer())) {
        Close();
        return false;
    }
    impl.Textures.SetRenderer(impl.Screen.Renderer());
    if (impl.Settings.bAudio) {
        // Silence is no reason to stop: the game plays on without sound.
        impl.Audio.Open(impl.Screen.IsHeadless());
        AudioSource::SetRequestHook([this](const AudioRequest& request) { PlayRequest(request); });
        AudioSource::SetClipLengthResolver([this](const std::string& clip) { return m_Impl->Audio.ClipLength(clip); });
    }
    if (!impl.Screen.IsHeadless()) {
        // The loop sleeps in SDL's event queue; other threads' work wakes it with an event of no meaning.
        WakeSignal::SetForwarder([] {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
    }
    g_Open = this;
    static bool bListening = false;
    if (!bListening) {
        // A reset drops every hook; the open front-end comes back with the next frame loop.
        Engine::AddResetListener([] {
            if (g_Open != nullptr) {
                g_Open->InstallHooks();
            }
        });
        bListening = true;
    }
    InstallHooks();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(impl.Screen.Renderer(), &info);
    Log::Info(std::string("front-end open: ") + (impl.Screen.IsHeadless() ? "headless" : "window") + " " +
              std::to_string(impl.Screen.Width()) + "x" + std::to_string(impl.Screen.Height()) + ", video " +
              SDL_GetCurrentVideoDriver() + ", renderer " + (info.name != nullptr ? info.name : "?"));
    return true;
}

void FrontEnd::Close() {
    Impl& impl = *m_Impl;
    if (g_Open == this) {
        Engine::RemoveHook(impl.InputHook);
        Engine::RemoveHook(impl.DrawHook);
        WakeSignal::SetForwarder(nullptr);
        g_Open = nullptr;
    }
    impl.OnScreen.Reset();
    impl.Recording.Reset();
    impl.bOnScreen = false;
    impl.InputHook = impl.DrawHook = 0;
    if (impl.Audio.IsOpen()) {
        AudioSource::SetRequestHook(nullptr);
        AudioSource::SetClipLengthResolver(nullptr);
    }
    impl.Audio.Close();
    impl.SourceVoices.clear();
    impl.Textures.Clear();
    impl.Texts.Close();
    if (impl.bImageLibrary) {
        IMG_Quit();
        impl.bImageLibrary = false;
    }
    impl.Screen.Close();
    impl.ScreenshotPath.clear();
}

void FrontEnd::InstallHooks() {
    Impl& impl = *m_Impl;
    Engine::RemoveHook(impl.InputHook);
    Engine::RemoveHook(impl.DrawHook);
    impl.InputHook = Engine::AddHook(FramePhase::Input, [this] {
        // Run pumps before the frame so input counts for it; frames driven from elsewhere pump here.
        if (!m_Impl->bPumped && IsOpen()) {
            m_Impl->Input.Pump();
        }
        m_Impl->bPumped = false;
        UpdateAudio();
    });
    impl.DrawHook = Engine::AddHook(FramePhase::Draw, [this] { DrawFrame(); });
    impl.Input.PublishScreenSize();
}

void FrontEnd::PlayRequest(const AudioRequest& request) {
    Impl& impl = *m_Impl;
    std::vector<int>& voices = impl.SourceVoices[request.Source];
    std::erase_if(voices, [&](int handle) { return !impl.Audio.IsPlaying(handle); });
    if (request.Type == AudioRequest::Kind::Stop) {
        for (int handle : voices) {
            impl.Audio.Stop(handle);
        }
        impl.SourceVoices.erase(request.Source);
        return;
    }
    AudioMixer::Voice voice;
    voice.Clip = request.Clip;
    voice.Volume = request.Volume;
    voice.bLoop = request.bLoop;
    voice.SpatialBlend = request.SpatialBlend;
    voice.MaxDistance = request.MaxDistance;
    voice.Position = request.Position;
    if (!request.bOneShot) {
        // A source plays one clip at a time: a new Play replaces the last.
        for (int handle : voices) {
            impl.Audio.Stop(handle);
        }
        voices.clear();
    }
    if (const int handle = impl.Audio.Play(voice); handle != 0 && !request.bOneShot) {
        voices.push_back(handle);
    }
}

void FrontEnd::UpdateAudio() {
    Impl& impl = *m_Impl;
    if (!impl.Audio.IsOpen()) {
        return;
    }
    MixerSoundBackend::AttachTo(impl.Audio);
    const AudioListener* listener = AudioListener::Active();
    impl.Audio.SetListener(listener != nullptr ? listener->GetTransform()->Position() : glm::vec3(0.0f),
                           AudioListener::Volume());
}

int FrontEnd::DrawnFrames() const {
    return m_Impl->DrawnFrames;
}

int FrontEnd::PlayingSounds() const {
    return m_Impl->Audio.PlayingCount();
}

bool FrontEnd::IsOpen() const {
    return m_Impl->Screen.IsOpen();
}
bool FrontEnd::IsHeadless() const {
    return m_Impl->Screen.IsHeadless();
}
int FrontEnd::Width() const {
    return m_Impl->Screen.Width();
}
int FrontEnd::Height() const {
    return m_Impl->Screen.Height();
}
bool FrontEnd::Closed() const {
    return m_Impl->Input.Closed();
}

void FrontEnd::PumpInput() {
    if (IsOpen()) {
        m_Impl->bPumped = true;
        m_Impl->Input.Pump();
    }
}

void FrontEnd::DrawFrame() {
    Impl& impl = *m_Impl;
    SDL_Renderer* renderer = impl.Screen.Renderer();
    if (renderer == nullptr) {
        return;
    }
    const int width = impl.Screen.Width();
    const int height = impl.Screen.Height();
    DrawList& frame = impl.Recording;
    frame.Reset();
    ScenePainter(frame, impl.Textures).Draw(width, height, kNoCameraBackground);
    // Name plates and other world-space canvases go through the game camera.
    UiPainter::Projector world;
    if (const Camera* camera = Camera::Main() != nullptr ? Camera::Main() : FirstCamera()) {
        world = [camera, height](const glm::vec3& point, SDL_FPoint& out) {
            const glm::vec3 screen = camera->WorldToScreenPoint(point);
            if (screen.z <= camera->NearClipPlane()) {
                return false;
            }
            out = {screen.x, static_cast<float>(height) - screen.y};
            return true;
        };
    }
    UiPainter ui(frame, impl.Texts, impl.Textures);
    const double now = Time::RealtimeSinceStartup();
    ui.Draw(height, world, now);
    ui.DrawGui();
    impl.NextChange = ui.NextChange();
    impl.bPictureChanged = !impl.bOnScreen || !(frame == impl.OnScreen);
    const bool bShot = !impl.ScreenshotPath.empty() && now + 1e-9 >= impl.ScreenshotAfter;
    if (impl.bPictureChanged || impl.Input.TakeNeedsRedraw() || bShot || impl.Settings.bDrawEveryFrame) {
        frame.Replay(renderer);
        if (bShot) {
            // Before presenting: a presented back buffer may be gone.
            impl.Screen.SavePng(impl.ScreenshotPath);
            impl.ScreenshotPath.clear();
            // Whoever waits for the picture hears of it in the next frame.
            WakeSignal::Notify();
        }
        SDL_RenderPresent(renderer);
        std::swap(impl.OnScreen, impl.Recording);
        impl.bOnScreen = true;
        ++impl.DrawnFrames;
    }
    impl.Texts.EndFrame();
}

void FrontEnd::RequestScreenshot(const std::string& path, double afterSeconds) {
    m_Impl->ScreenshotPath = path;
    m_Impl->ScreenshotAfter = afterSeconds;
}

bool FrontEnd::ScreenshotPending() const {
    return !m_Impl->ScreenshotPath.empty();
}

bool FrontEnd::SaveScreenshot(const std::string& path) {
    // A presented back buffer may be gone; the frame on screen is drawn into it again.
    if (m_Impl->bOnScreen && m_Impl->Screen.Renderer() != nullptr) {
        m_Impl->OnScreen.Replay(m_Impl->Screen.Renderer());
    }
    return m_Impl->Screen.SavePng(path);
}

int FrontEnd::Run(const RunLimits& limits) {
    int frames = 0;
    while (!LimitReached(limits, frames)) {
        // A manual clock (tests) needs no pacing; the real one sleeps until there is work.
        if (!Engine::GetClock().IsManual()) {
            WaitForWork(limits);
        }
        m_Impl->FrameStartTicks = SDL_GetTicks64();
        PumpInput();
        Engine::Frame();
        ++frames;
    }
    return frames;
}

bool FrontEnd::LimitReached(const RunLimits& limits, int frames) const {
    return Application::QuitRequested() || Closed() || (limits.MaxFrames >= 0 && frames >= limits.MaxFrames) ||
           (limits.QuitAfterSeconds >= 0.0 && Time::RealtimeSinceStartup() >= limits.QuitAfterSeconds);
}

#ifdef __EMSCRIPTEN__
void FrontEnd::RunInPage(const RunLimits& limits, std::function<void()> ended) {
    m_Impl->PageLimits = limits;
    m_Impl->PageFrames = 0;
    m_Impl->PageEnded = std::move(ended);
    // The browser calls once a display frame; the page's thread must return to it between frames.
    emscripten_set_main_loop_arg([](void* self) { static_cast<FrontEnd*>(self)->PageFrame(); }, this, 0, 0);
}

void FrontEnd::PageFrame() {
    Impl& impl = *m_Impl;
    if (LimitReached(impl.PageLimits, impl.PageFrames)) {
        emscripten_cancel_main_loop();
        std::function<void()> ended = std::move(impl.PageEnded);
        if (ended) {
            ended();
        }
        return;
    }
    // A display frame before the work is due runs no engine frame, as the desktop's loop would sleep through it: an
    // unchanging page costs almost nothing. Input and other work (WakeSignal) end the wait at once.
    // The clock itself: the engine's time stands still between frames.
    if (Engine::GetClock().Now() < impl.PageFrameDue && !WakeSignal::IsPending() &&
        !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        return;
    }
    impl.FrameStartTicks = SDL_GetTicks64();
    PumpInput();
    Engine::Frame();
    ++impl.PageFrames;
    impl.PageFrameDue = Engine::GetClock().Now() + SecondsUntilWork(impl.PageLimits);
}
#endif

double FrontEnd::SecondsUntilWork(const RunLimits& limits) const {
    const Impl& impl = *m_Impl;
    const double period = impl.Settings.FrameRate > 0 ? 1.0 / impl.Settings.FrameRate : 0.0;
    const double now = Time::RealtimeSinceStartup();
    // The front-end's own deadlines: a moving picture's next frame, the caret, the screenshot, the end.
    double due = impl.bPictureChanged ? 0.0 : impl.NextChange - now;
    if (!impl.ScreenshotPath.empty()) {
        due = std::min(due, impl.ScreenshotAfter - now);
    }
    if (limits.QuitAfterSeconds >= 0.0) {
        due = std::min(due, limits.QuitAfterSeconds - now);
    }
    return Engine::SecondsToSleep(period, std::max(0.0, due));
}

void FrontEnd::WaitForWork(const RunLimits& limits) {
    Impl& impl = *m_Impl;
    const double period = impl.Settings.FrameRate > 0 ? 1.0 / impl.Settings.FrameRate : 0.0;
    const double seconds = SecondsUntilWork(limits);
    if (seconds <= 0.0) {
        return;
    }
    if (impl.Screen.IsHeadless()) {
        // The offscreen driver has no waiting of its own: SDL would poll its queue every millisecond.
        WakeSignal::Wait(seconds);
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000.0)));
    // Input wakes that wait too; a burst of pointer motion still runs one frame a tick.
    const Uint64 tick = static_cast<Uint64>(period * 1000.0);
    const Uint64 spent = SDL_GetTicks64() - impl.FrameStartTicks;
    if (!WakeSignal::IsPending() && spent < tick) {
        SDL_Delay(static_cast<Uint32>(tick - spent));
    }
}

} // namespace rb::sdl
