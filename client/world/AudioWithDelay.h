#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/audio/AudioSource.h"

namespace rb {

// One sound of an effect, started DelayTime seconds after the effect plays.
class AudioWithDelay : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> ASource;
    float DelayTime = 0.0f;
};

} // namespace rb
