#pragma once

#include <string>
#include <vector>

namespace rb::engine {

// One test a transition makes of a parameter.
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string Parameter;
    Mode Test = Mode::If;
    float Threshold = 0.0f;
};

struct AnimatorTransition {
    // The state it leaves; empty for any state.
    std::string From;
    std::string To;
    // All must hold. Trigger parameters used here are consumed when the transition is taken.
    std::vector<AnimatorCondition> Conditions;
    // Waits until this fraction of the source state has played; negative for no wait.
    float ExitTime = -1.0f;
};

} // namespace rb::engine
