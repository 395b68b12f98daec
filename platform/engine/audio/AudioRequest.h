#pragma once

#include <glm/vec3.hpp>

#include <string>

namespace rb::engine {

// What a source asks of the sound device. The front-end plays clips by asset name; without one the requests
// pile up (to a bound) and nothing sounds, while the sources still keep time.
struct AudioRequest {
    enum class Kind { Play, Stop };
    Kind Type = Kind::Play;
    // The source's id; a Stop ends what that source started (one-shots excepted).
    int Source = 0;
    std::string Clip;
    float Volume = 1.0f;
    bool bLoop = false;
    // One-shots overlap what the source plays and are not stopped by Stop.
    bool bOneShot = false;
    float Pitch = 1.0f;
    // 0 plays flat (interface sounds), 1 fully at Position, fading out towards MaxDistance from the listener.
    float SpatialBlend = 0.0f;
    float MaxDistance = 500.0f;
    // The source's world position when the request was made.
    glm::vec3 Position{0.0f};
};

} // namespace rb::engine
