/*
 * Swings the object around the local position it had at Start, with an amplitude that shrinks each
 * frame.
 */
#include "world/ShakeCamera.h"

#include <cmath>

#include "engine/Maths.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace rb {

void ShakeCamera::Start() {
    positionTemp = GetTransform()->LocalPosition();
}

void ShakeCamera::Update() {
    // A 0.02 s frame removes a tenth of the amplitude; the clamp makes frames of 0.2 s or more end
    // the shake instead of reversing it.
    forcePower -= forcePower * engine::Maths::Clamp01(engine::Time::DeltaTime() * kDecay);
    const float swing = std::cos(static_cast<float>(engine::Time::SinceStartPrecise()) * kFrequency);
    GetTransform()->SetLocalPosition(positionTemp + swing * forcePower);
}

} // namespace rb
