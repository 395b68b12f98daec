#pragma once

#include <string>

namespace rb::engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Bool;
    float FloatValue = 0.0f;
    int IntValue = 0;
    // Bools and triggers (a set trigger stays set until a transition uses it or it is reset).
    bool BoolValue = false;
};

} // namespace rb::engine
