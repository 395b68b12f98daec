#pragma once

#include "framework/sound/SoundBackend.h"

#include <map>

namespace rb::sdl {

class AudioMixer;

// The framework's sound output on SDL_mixer: each sound its agents play becomes one mixer voice.
class MixerSoundBackend : public rb::framework::SoundBackend {
public:
    explicit MixerSoundBackend(AudioMixer& mixer) : m_Mixer(mixer) {}

    void Play(const rb::framework::SoundPlayback& playback) override;
    void Stop(int serialId) override;
    bool IsPlaying(int serialId) const override;
    void SetVolume(int serialId, float volume, bool mute) override;
    void Update(float realElapseSeconds) override;

    // Gives the framework's sound component (when one is in service) this output unless it has it already.
    static void AttachTo(AudioMixer& mixer);

private:
    AudioMixer& m_Mixer;
    std::map<int, int> m_Voices;
};

} // namespace rb::sdl
