#pragma once

namespace rb::engine {

// Shapes of a tween's progress over its duration. Out-quadratic is the tweens' default.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,
};

// The eased progress for a linear progress t in 0..1 (0 at 0 and 1 at 1 for every ease).
float EaseValue(Ease ease, float t);

} // namespace rb::engine
