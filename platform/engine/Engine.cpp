/*
 * Drives the world one frame at a time and repeats frames until a count, a clock time or a
 * condition is reached. Frames started here go through RunOneFrame, which raises one shared flag
 * around World::Frame to refuse nesting; Reset checks the same flag. The other calls forward to
 * World, apart from SecondsToSleep, which works out how long a real-time loop may wait between
 * frames.
 */
#include "engine/Engine.h"

#include "engine/Log.h"
#include "engine/WakeSignal.h"
#include "engine/World.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace rb::engine {

namespace {

// Bounds the frames of RunFor/RunUntil when the clock does not move (a manual step of 0).
constexpr long kMaxStillFrames = 1'000'000;
bool g_bInFrame = false;

} // namespace

void Engine::Reset(std::shared_ptr<Clock> clock) {
    if (g_bInFrame) {
        Log::Error("Engine::Reset inside a frame is ignored");
        return;
    }
    World::Get().Reset(std::move(clock));
}

Clock& Engine::GetClock() {
    return World::Get().GetClock();
}

ManualClock* Engine::GetManualClock() {
    return dynamic_cast<ManualClock*>(&World::Get().GetClock());
}

static void RunOneFrame(double maxAdvance) {
    if (g_bInFrame) {
        Log::Error("Engine::Frame called from inside a frame is ignored");
        return;
    }
    g_bInFrame = true;
    // What woke the loop is handled by this frame; anything that comes during it wakes the next one.
    WakeSignal::Clear();
    World::Get().Frame(maxAdvance);
    g_bInFrame = false;
}

bool Engine::InFrame() {
    return g_bInFrame;
}

void Engine::Frame() {
    RunOneFrame(0.0);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        RunOneFrame(0.0);
    }
}

void Engine::RunFor(double seconds) {
    Clock& clock = GetClock();
    // The time left is handed to each frame as its limit: with a manual step of 0.02, RunFor(0.05)
    // passes 0.05, 0.03 and 0.01. The 1e-9 margin keeps a rounding remainder from costing one more
    // frame.
    const double end = clock.Now() + seconds;
    for (long frames = 0; frames < kMaxStillFrames; ++frames) {
        const double remaining = end - clock.Now();
        if (remaining <= 1e-9) {
            return;
        }
        RunOneFrame(remaining);
        if (!clock.IsManual()) {
            std::this_thread::yield();
        }
    }
}

bool Engine::RunUntil(const std::function<bool()>& condition, double limitSeconds) {
    Clock& clock = GetClock();
    const double end = clock.Now() + limitSeconds;
    for (long frames = 0; frames < kMaxStillFrames; ++frames) {
        if (condition()) {
            return true;
        }
        if (clock.Now() >= end - 1e-9) {
            return false;
        }
        RunOneFrame(0.0);
        if (!clock.IsManual()) {
            std::this_thread::yield();
        }
    }
    // The last frame allowed may have made the condition true, so it is asked once more.
    return condition();
}

bool Engine::RunUntilReal(const std::function<bool()>& condition, double limitSeconds) {
    // Measured apart from the engine's clock, so the limit also holds when a manual clock stands
    // still.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        RunOneFrame(0.0);
        // Lets the network threads this wait is for run on a busy machine.
        std::this_thread::yield();
    }
    return true;
}

double Engine::SecondsToSleep(double framePeriod, double otherDueSeconds) {
    if (WakeSignal::IsPending()) {
        return 0.0;
    }
    const World& world = World::Get();
    // With a period of 0.016 and 0.010 gone, tick is 0.006: a timer due now still waits 0.006, one
    // due in 0.05 gives 0.05.
    const double tick = std::max(0.0, framePeriod - world.SinceFrameStart());
    const double due = std::min({world.SecondsUntilDue(), otherDueSeconds, kMaxSleepSeconds});
    return std::max(tick, due);
}

int Engine::AddHook(FramePhase phase, std::function<void()> hook) {
    return World::Get().AddHook(phase, std::move(hook));
}

void Engine::RemoveHook(int handle) {
    World::Get().RemoveHook(handle);
}

void Engine::AddResetListener(std::function<void()> listener) {
    World::AddResetListener(std::move(listener));
}

void Engine::RunNextFrame(std::function<void()> call) {
    World::Get().AddNextFrame(nullptr, std::move(call));
}

} // namespace rb::engine
