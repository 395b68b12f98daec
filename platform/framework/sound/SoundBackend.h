#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "framework/resource/Asset.h"
#include "framework/sound/PlaySoundParams.h"

namespace rb::framework {

// One sound handed to the output: what the agents of a sound group ask the backend to play.
struct SoundPlayback {
    int SerialId = 0;
    std::string SoundAssetName;
    std::string SoundGroupName;
    int AgentIndex = 0;
    std::shared_ptr<AudioClipAsset> Clip;
    PlaySoundParams Params;
    // Volume after the group's volume and mute are applied.
    float Volume = 1.0f;
    bool Mute = false;
    std::optional<glm::vec3> WorldPosition;
};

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
