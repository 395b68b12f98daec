#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "world/AudioWithDelay.h"

namespace rb::engine {
class ParticleSystem;
}

namespace rb {

// A self-contained effect: plays its particles and sounds once and, unless kept, removes its object when
// both are over.
class ParticleEffect : public engine::Behaviour {
public:
    bool dontDestroy = false;
    // Seconds the effect lives at least after Play.
    float delayDestroy = 0.0f;
    std::vector<engine::Ref<AudioWithDelay>> soundList;
    engine::Ref<engine::ParticleSystem> particle;

    ParticleEffect* Init() { return this; }
    // Answers the effect's lifetime in seconds.
    float Play();
    // Answers how long the sounds last from now.
    float PlaySound();
    void Stop();
    void StopSound();
};

} // namespace rb
