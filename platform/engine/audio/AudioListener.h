#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {

// Where the game hears from; the front-end takes the first live one. Volume is global.
class AudioListener : public Behaviour {
public:
    static AudioListener* Active();
    static float Volume();
    static void SetVolume(float volume);
};

} // namespace rb::engine
