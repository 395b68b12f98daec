#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace rb::engine {

// A named call at a time into a state's clip, delivered to the object's IAnimationEventReceiver components.
struct AnimationEvent {
    float Time = 0.0f;
    std::string Function;
};

// Where a state's clip holds the animator's object at a time: offsets from the pose the object had when the
// animator woke (position, and Euler degrees turned after the rest rotation).
struct AnimationKey {
    float Time = 0.0f;
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};
};

struct AnimatorState {
    std::string Name;
    // Seconds of the state's clip at speed 1.
    float Length = 1.0f;
    bool bLoop = true;
    float Speed = 1.0f;
    std::vector<AnimationEvent> Events;
    // In rising time, interpolated between; none leaves the object at rest.
    std::vector<AnimationKey> Keys;
};

} // namespace rb::engine
