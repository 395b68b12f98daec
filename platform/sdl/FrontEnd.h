#pragma once

#include <functional>
#include <memory>

namespace rb::engine {
struct AudioRequest;
}
#include <string>

namespace rb::sdl {

// The SDL2 front-end: a window (or the offscreen driver when headless), drawing the engine's scene and
// canvases after every frame that changed them, SDL input into the engine, screenshots. It hooks into the engine's
// frame loop when opened and again after every Engine::Reset, so the loop can be driven by Run or, in tests, by
// Engine::Frame on a manual clock.
class FrontEnd {
public:
    struct Options {
        // Headless also when no display exists.
        bool bHeadless = false;
        int Width = 540;
        int Height = 960;
        std::string Title = "Ringboard";
        // At most this many frames a second under Run while something moves (0: as fast as they come); an
        // unchanging picture sleeps until input, other threads' work or a timer wakes it.
        int FrameRate = 60;
        // Sound through SDL_mixer (the dummy driver when headless).
        bool bAudio = true;
        // Draws every frame, like the one on screen or not (benchmarks measure the drawing, not its skipping).
        bool bDrawEveryFrame = false;
    };
    struct RunLimits {
        // Stop after this many seconds of the clock (negative: no limit).
        double QuitAfterSeconds = -1.0;
        // Stop after this many frames (negative: no limit).
        int MaxFrames = -1;
    };

    FrontEnd();
    explicit FrontEnd(Options options);
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;
    ~FrontEnd();

    // Logs and answers false when no window or renderer can be had. One front-end is open at a time.
    bool Open();
    void Close();
    bool IsOpen() const;
    bool IsHeadless() const;
    int Width() const;
    int Height() const;

    // Frames until Application::Quit, the window is closed or a limit is reached. Answers the frames run.
    int Run(const RunLimits& limits);
#ifdef __EMSCRIPTEN__
    // Run for the browser: the page's frames drive the loop, so this returns at once; `ended` is called after the
    // last frame.
    void RunInPage(const RunLimits& limits, std::function<void()> ended);
#endif
    // Whether the player closed the window.
    bool Closed() const;

    // Saves the first frame drawn once the clock reaches `afterSeconds` as a PNG at `path`.
    void RequestScreenshot(const std::string& path, double afterSeconds = 0.0);
    bool ScreenshotPending() const;
    // Saves the frame drawn last (logged; false on failure).
    bool SaveScreenshot(const std::string& path);

    // Hands SDL's queued events to the engine; input pumped between frames counts for the next one.
    void PumpInput();
    // Draws and presents the frame when it differs from the one on screen (the Draw hook's body).
    void DrawFrame();
    // Frames drawn and presented since opening: a frame like the one on screen is not.
    int DrawnFrames() const;
    // Voices playing now, engine sources and framework sounds together.
    int PlayingSounds() const;

    class Impl;

private:
    void InstallHooks();
    // Sleeps until the next frame has work: woken by input, other threads (WakeSignal), the next timer or
    // the next frame tick while the picture moves.
    void WaitForWork(const RunLimits& limits);
    // Seconds until the next frame has work; 0 when it has now.
    double SecondsUntilWork(const RunLimits& limits) const;
    bool LimitReached(const RunLimits& limits, int frames) const;
#ifdef __EMSCRIPTEN__
    void PageFrame();
#endif
    void PlayRequest(const rb::engine::AudioRequest& request);
    void UpdateAudio();

    std::unique_ptr<Impl> m_Impl;
};

} // namespace rb::sdl
