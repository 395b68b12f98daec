#pragma once

#include <vector>

#include "framework/sound/SoundBackend.h"

namespace rb::framework {

// Records every play and stop. A non-looping sound ends after its clip's length (at once when unknown).
class HeadlessSoundBackend : public SoundBackend {
public:
    void Play(const SoundPlayback& playback) override;
    void Stop(int serialId) override;
    bool IsPlaying(int serialId) const override;
    void SetVolume(int serialId, float volume, bool mute) override;
    void Update(float realElapseSeconds) override;

    const std::vector<SoundPlayback>& Played() const { return m_Played; }
    const std::vector<int>& Stopped() const { return m_Stopped; }
    std::vector<int> Playing() const;

private:
    struct Live {
        int SerialId;
        float Remaining;
        bool Loop;
    };
    std::vector<SoundPlayback> m_Played;
    std::vector<int> m_Stopped;
    std::vector<Live> m_Live;
};

} // namespace rb::framework
