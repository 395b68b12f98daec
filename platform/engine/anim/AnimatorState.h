#pragma once

#include <string>
#include <vector>

namespace rb::engine {

// A named call at a time into a state's clip, delivered to the object's IAnimationEventReceiver components.
struct AnimationEvent {
    float Time = 0.0f;
    std::string Function;
};

struct AnimatorState {
    std::string Name;
    // Seconds of the state's clip at speed 1.
    float Length = 1.0f;
    bool bLoop = true;
    float Speed = 1.0f;
    std::vector<AnimationEvent> Events;
};

} // namespace rb::engine
