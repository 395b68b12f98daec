#pragma once

namespace rb::engine {

// Frame timing, updated by the frame loop. Scaled values follow the time scale; inside FixedUpdate the delta
// is the fixed step.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled seconds since the engine was reset.
    static float SinceStart();
    static double SinceStartPrecise();
    static float UnscaledSinceStart();
    // Seconds of the clock since the reset, whatever the scale (a manual clock's time in tests).
    static float RealtimeSinceStartup();
    static int FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static bool InFixedStep();
};

} // namespace rb::engine
