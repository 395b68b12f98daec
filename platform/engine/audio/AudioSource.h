#pragma once

#include "engine/Behaviour.h"
#include "engine/audio/AudioRequest.h"

#include <functional>
#include <string>
#include <vector>

namespace rb::engine {

// Plays one clip (an asset name with a known length) on real time, like sound does whatever the game's
// time scale. Playing lasts from the start (after a delay, if any) for the clip's length, or until Stop for
// a looping source. A source that is disabled or destroyed stops; one that is not active and enabled does
// not play.
class AudioSource : public Behaviour {
public:
    AudioSource();
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;

    const std::string& Clip() const { return m_Clip; }
    // The length comes from the clip-length resolver when not given (0 when there is none).
    void SetClip(std::string clip, float length = -1.0f);
    float ClipLength() const { return m_ClipLength; }
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);
    bool Loop() const { return m_bLoop; }
    void SetLoop(bool loop) { m_bLoop = loop; }
    bool PlayOnAwake() const { return m_bPlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_bPlayOnAwake = play; }
    bool Mute() const { return m_bMute; }
    void SetMute(bool mute) { m_bMute = mute; }
    float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    float SpatialBlend() const { return m_SpatialBlend; }
    void SetSpatialBlend(float blend);
    float MaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    // 0 is the most important, 256 the least; the front-end drops the least important when out of channels.
    int Priority() const { return m_Priority; }
    void SetPriority(int priority);
    int Id() const { return m_Id; }

    void Play();
    // Starts after `seconds`; counts as playing from now.
    void PlayDelayed(float seconds);
    void PlayOneShot(const std::string& clip, float volumeScale = 1.0f);
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip (0 while a delay runs).
    float Time() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // The requests made since the last call, oldest first (the front-end takes them every frame).
    static std::vector<AudioRequest> TakeRequests();
    // Drops the queued requests (Engine::Reset).
    static void ClearRequests();
    // Requests go to `hook` instead of the queue while one is set.
    static void SetRequestHook(std::function<void(const AudioRequest&)> hook);
    // Tells clip lengths by asset name (the front-end reads them from the files).
    static void SetClipLengthResolver(std::function<float(const std::string&)> resolver);

private:
    friend void RegisterAudioComponents();
    void Send(AudioRequest::Kind kind, const std::string& clip, float volume, bool oneShot);
    void BeginSound(double now);
    bool CanPlay() const;

    std::string m_Clip;
    float m_ClipLength = 0.0f;
    float m_Volume = 1.0f;
    bool m_bLoop = false;
    bool m_bPlayOnAwake = false;
    bool m_bMute = false;
    float m_Pitch = 1.0f;
    float m_SpatialBlend = 0.0f;
    float m_MaxDistance = 500.0f;
    int m_Priority = 128;
    int m_Id;

    bool m_bPlaying = false;
    bool m_bSounding = false;
    // Unscaled world times of the pending start and of the start that sounded.
    double m_StartAt = 0.0;
    double m_StartedAt = 0.0;
};

} // namespace rb::engine
