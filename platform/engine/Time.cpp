/*
 * Static accessors over the timing values that World keeps and World::Frame advances; nothing is
 * stored here.
 */
#include "engine/Time.h"

#include "engine/World.h"

#include <algorithm>

namespace rb::engine {

float Time::DeltaTime() {
    const auto& world = World::Get();
    return static_cast<float>(world.bInFixedStep ? World::FixedStep : world.DeltaTime);
}

float Time::UnscaledDeltaTime() {
    return static_cast<float>(World::Get().UnscaledDeltaTime);
}

float Time::SinceStart() {
    return static_cast<float>(World::Get().ScaledTime);
}

// Keeps the full double: past 16384 seconds, about four and a half hours, neighbouring floats are
// already some 2 ms apart.
double Time::SinceStartPrecise() {
    return World::Get().ScaledTime;
}

float Time::UnscaledSinceStart() {
    return static_cast<float>(World::Get().UnscaledTime);
}

float Time::RealtimeSinceStartup() {
    return static_cast<float>(World::Get().RealTime);
}

int Time::FrameCount() {
    return World::Get().FrameCount;
}

float Time::TimeScale() {
    return static_cast<float>(World::Get().TimeScale);
}

void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so this setter can stop time but not reverse it.
    World::Get().TimeScale = std::max(0.0f, scale);
}

float Time::FixedDeltaTime() {
    return static_cast<float>(World::FixedStep);
}

bool Time::InFixedStep() {
    return World::Get().bInFixedStep;
}

} // namespace rb::engine
