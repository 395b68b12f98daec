#pragma once

#include <string>

namespace rb::engine {

// Receives the animation events of the animators on its object (AnimationEvent::Function names the event).
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& function) = 0;
};

} // namespace rb::engine
