#pragma once

// Tests drive the loop on a manual clock; they reach it through GetManualClock.
#include "engine/ManualClock.h"

#include <functional>
#include <memory>

namespace rb::engine {

// Points in the frame where the front-end and the UI layer hook in.
enum class FramePhase {
    Input,     // after the engine's input state is updated: pointer events, UI hit tests
    AfterLate, // after every LateUpdate, before timers and tweens
    Draw,      // after end-of-frame destruction
};

// The frame loop: input, scene loads and unloads that were waiting, Start of new behaviours, fixed steps,
// next-frame calls, Update, LateUpdate, timers and tweens, end-of-frame destruction, drawing.
class Engine {
public:
    // Deletes every object at once (with OnDisable/OnDestroy), clears timers, tweens, scenes, hooks and input,
    // and restarts time on `clock` (a fresh manual clock unless given).
    static void Reset(std::shared_ptr<Clock> clock = nullptr);
    static Clock& GetClock();
    // The manual clock in use, or null under the real clock.
    static ManualClock* GetManualClock();

    static void Frame();
    // Inside Frame: what runs now is the frame's own work, not the front-end feeding the next frame.
    static bool InFrame();
    static void RunFrames(int count);
    // Frames until the clock has moved `seconds` (exactly, on a manual clock).
    static void RunFor(double seconds);
    // Frames until `condition` holds (checked before each frame) or the clock has moved `limitSeconds`;
    // answers whether it held.
    static bool RunUntil(const std::function<bool()>& condition, double limitSeconds);
    // The same with the bound in wall-clock seconds, for waits on real sockets.
    static bool RunUntilReal(const std::function<bool()>& condition, double limitSeconds);

    // How long the real-time loop may sleep before its next frame: not at all once woken (WakeSignal), to the
    // next tick of `framePeriod` while frame-by-frame work waits, otherwise to the first of the next timer,
    // `otherDueSeconds` (a deadline of the caller's) and kMaxSleepSeconds.
    static double SecondsToSleep(double framePeriod, double otherDueSeconds);
    // Updates that poll (a procedure waiting for its flags, a heartbeat) are never left longer than this.
    static constexpr double kMaxSleepSeconds = 0.1;

    static int AddHook(FramePhase phase, std::function<void()> hook);
    static void RemoveHook(int handle);
    // Calls `listener` at every later Reset, after the hooks are gone, so that a system beside the engine (a
    // front-end) can install its hooks again.
    static void AddResetListener(std::function<void()> listener);

    // Runs `call` in the next frame, before its Update (see Behaviour::RunNextFrame).
    static void RunNextFrame(std::function<void()> call);
};

} // namespace rb::engine
