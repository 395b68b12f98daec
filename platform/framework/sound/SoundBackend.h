#pragma once

#include "framework/sound/SoundPlayback.h"

namespace rb::framework {

// Where sound actually goes. Headless, the framework's own backend only records what played; the SDL
// front-end installs one that mixes it.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void Play(const SoundPlayback& playback) = 0;
    virtual void Stop(int serialId) = 0;
    // False once a sound has ended by itself (a non-looping one past its length).
    virtual bool IsPlaying(int serialId) const = 0;
    virtual void SetVolume(int serialId, float volume, bool mute) = 0;
    // Called once a frame with real seconds.
    virtual void Update(float realElapseSeconds) { (void)realElapseSeconds; }
};

} // namespace rb::framework
