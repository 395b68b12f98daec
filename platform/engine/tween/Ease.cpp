/*
 * Maps linear progress to eased progress, using u, the distance left to the end, to mirror the
 * "in" curves into "out" ones.
 */
#include "engine/tween/Ease.h"

#include "engine/Maths.h"

#include <cmath>

namespace rb::engine {

float EaseValue(Ease ease, float t) {
    t = Maths::Clamp01(t);
    const float u = 1.0f - t;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - u * u;
    case Ease::InOutQuad:
        // Both halves meet at 0.5; for t = 0.75, u is 0.25 and the result 0.875.
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0f - u * u * u;
    case Ease::InOutCubic:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    case Ease::InSine:
        return 1.0f - std::cos(t * Maths::Pi / 2.0f);
    case Ease::OutSine:
        return std::sin(t * Maths::Pi / 2.0f);
    case Ease::InOutSine:
        return (1.0f - std::cos(t * Maths::Pi)) / 2.0f;
    case Ease::OutBack: {
        // Overshoots by about 10% before settling.
        constexpr float kBack = 1.70158f;
        // Peaks near 1.1 at about t = 0.58, so callers must accept values above 1.
        return 1.0f - u * u * ((kBack + 1.0f) * u - kBack);
    }
    }
    return t;
}

} // namespace rb::engine
