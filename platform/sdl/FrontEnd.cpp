#include "sdl/FrontEnd.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "sdl/AudioMixer.h"
#include "sdl/Display.h"
#include "sdl/InputPump.h"
#include "sdl/MixerSoundBackend.h"
#include "sdl/ScenePainter.h"
#include "sdl/TextCache.h"
#include "sdl/TextureCache.h"
#include "sdl/UiPainter.h"

#include <SDL_image.h>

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
        g_Open = nullptr;
    }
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
    ScenePainter(renderer, impl.Textures).Draw(width, height, kNoCameraBackground);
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
    UiPainter ui(renderer, impl.Texts, impl.Textures);
    const double now = Time::RealtimeSinceStartup();
    ui.Draw(height, world, now);
    ui.DrawGui();
    if (!impl.ScreenshotPath.empty() && Time::RealtimeSinceStartup() + 1e-9 >= impl.ScreenshotAfter) {
        // Before presenting: a presented back buffer may be gone.
        impl.Screen.SavePng(impl.ScreenshotPath);
        impl.ScreenshotPath.clear();
    }
    SDL_RenderPresent(renderer);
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
    return m_Impl->Screen.SavePng(path);
}

int FrontEnd::Run(const RunLimits& limits) {
    int frames = 0;
    const Uint64 frameTicks =
        m_Impl->Settings.FrameRate > 0 ? 1000u / static_cast<Uint64>(m_Impl->Settings.FrameRate) : 0;
    while (!Application::QuitRequested() && !Closed()) {
        if (limits.MaxFrames >= 0 && frames >= limits.MaxFrames) {
            break;
        }
        if (limits.QuitAfterSeconds >= 0.0 && Time::RealtimeSinceStartup() >= limits.QuitAfterSeconds) {
            break;
        }
        const Uint64 start = SDL_GetTicks64();
        PumpInput();
        Engine::Frame();
        ++frames;
        const Uint64 spent = SDL_GetTicks64() - start;
        // A manual clock (tests) needs no pacing; the real one waits out the rest of the frame.
        if (frameTicks > 0 && spent < frameTicks && !Engine::GetClock().IsManual()) {
            SDL_Delay(static_cast<Uint32>(frameTicks - spent));
        }
    }
    return frames;
}

} // namespace rb::sdl
