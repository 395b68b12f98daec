/*
 * Turns calls on a source into play and stop requests for a sound device, and keeps time itself on
 * the unscaled world clock, with no feedback from the device. Requests pass through Send to the
 * hook if one is set, otherwise into a bounded queue that TakeRequests empties. The queue, hook,
 * length resolver and id counter are shared by all sources. In each source m_bPlaying without
 * m_bSounding means that a delayed start is pending, which Update later begins.
 */
#include "engine/audio/AudioSource.h"

#include "engine/FxPhase.h"
#include "engine/LiveComponents.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"

#include <algorithm>
#include <deque>

namespace rb::engine {

namespace {

// Headless, nobody takes the requests; keep only the latest ones.
constexpr std::size_t kMaxQueued = 256;

struct AudioState {
    std::deque<AudioRequest> Queue;
    std::function<void(const AudioRequest&)> Hook;
    std::function<float(const std::string&)> Resolver;
    int NextId = 1;
};

// Built on the first call, so it exists for whichever source or static method needs it first.
AudioState& GetAudio() {
    static AudioState state;
    return state;
}

double Now() {
    return World::Get().UnscaledTime;
}

} // namespace

void AudioSource::ClearRequests() {
    GetAudio().Queue.clear();
}

AudioSource::AudioSource() : m_Id(GetAudio().NextId++) {
    FxPhase::Ensure();
}

AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other), m_Clip(other.m_Clip), m_ClipLength(other.m_ClipLength), m_Volume(other.m_Volume),
      m_bLoop(other.m_bLoop), m_bPlayOnAwake(other.m_bPlayOnAwake), m_bMute(other.m_bMute), m_Id(GetAudio().NextId++) {}

void AudioSource::SetClip(std::string clip, float length) {
    m_Clip = std::move(clip);
    if (length >= 0.0f) {
        m_ClipLength = length;
    } else {
        const auto& resolver = GetAudio().Resolver;
        // An empty clip is not looked up, and a negative answer from the resolver becomes 0.
        m_ClipLength = resolver && !m_Clip.empty() ? std::max(0.0f, resolver(m_Clip)) : 0.0f;
    }
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetSpatialBlend(float blend) {
    m_SpatialBlend = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::SetPriority(int priority) {
    m_Priority = std::clamp(priority, 0, 256);
}

void AudioSource::Send(AudioRequest::Kind kind, const std::string& clip, float volume, bool oneShot) {
    AudioRequest request;
    request.Type = kind;
    request.Source = m_Id;
    request.Clip = clip;
    // A muted source still sends its request, at volume 0, and keeps time as usual. The settings
    // are read at this moment, so later changes do not reach a request already sent.
    request.Volume = m_bMute ? 0.0f : volume;
    request.bLoop = m_bLoop && !oneShot;
    request.bOneShot = oneShot;
    request.Pitch = m_Pitch;
    request.SpatialBlend = m_SpatialBlend;
    request.MaxDistance = m_MaxDistance;
    if (const Transform* transform = GetTransform()) {
        request.Position = transform->Position();
    }
    auto& audio = GetAudio();
    if (audio.Hook) {
        audio.Hook(request);
        return;
    }
    audio.Queue.push_back(std::move(request));
    // Drops the oldest first: request 257 pushes out request 1.
    while (audio.Queue.size() > kMaxQueued) {
        audio.Queue.pop_front();
    }
}

// The start time is passed in rather than read from the clock, so that a delayed sound can count
// from its scheduled moment.
void AudioSource::BeginSound(double now) {
    m_bSounding = true;
    m_StartedAt = now;
    Send(AudioRequest::Kind::Play, m_Clip, m_Volume, false);
}

bool AudioSource::CanPlay() const {
    if (m_Clip.empty()) {
        Log::Warning("AudioSource: Play without a clip");
        return false;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled source");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanPlay()) {
        return;
    }
    if (m_bSounding) {
        // Playing again starts the clip over.
        Send(AudioRequest::Kind::Stop, m_Clip, m_Volume, false);
    }
    m_bPlaying = true;
    BeginSound(Now());
}

void AudioSource::PlayDelayed(float seconds) {
    if (!CanPlay()) {
        return;
    }
    if (seconds <= 0.0f) {
        Play();
        return;
    }
    if (m_bSounding) {
        Send(AudioRequest::Kind::Stop, m_Clip, m_Volume, false);
        // Clearing this puts the source in the pending state; left set, Update would not begin the
        // delayed sound.
        m_bSounding = false;
    }
    m_bPlaying = true;
    m_StartAt = Now() + seconds;
}

void AudioSource::PlayOneShot(const std::string& clip, float volumeScale) {
    if (clip.empty() || !IsActiveAndEnabled()) {
        return;
    }
    Send(AudioRequest::Kind::Play, clip, m_Volume * std::max(0.0f, volumeScale), true);
}

void AudioSource::Stop() {
    // Cancelling a start that is still pending sends nothing, as no sound has been requested yet.
    if (m_bSounding) {
        Send(AudioRequest::Kind::Stop, m_Clip, m_Volume, false);
    }
    m_bPlaying = false;
    m_bSounding = false;
}

float AudioSource::Time() const {
    if (!m_bSounding) {
        return 0.0f;
    }
    const float elapsed = static_cast<float>(Now() - m_StartedAt);
    if (m_bLoop && m_ClipLength > 0.0f) {
        return std::fmod(elapsed, m_ClipLength);
    }
    // Holds at the clip's length once it is over; with an unknown length of 0 the result stays 0.
    return std::min(elapsed, m_ClipLength);
}

bool AudioSource::IsPlaying() const {
    if (!m_bPlaying) {
        return false;
    }
    // Works from the clock, so the answer is right even before Update has cleared the flags. A 3
    // second clip started with PlayDelayed(2) counts as playing for 5 seconds.
    const double start = m_bSounding ? m_StartedAt : m_StartAt;
    return m_bLoop || Now() < start + m_ClipLength - 1e-6;
}

void AudioSource::Start() {
    if (m_bPlayOnAwake && !m_Clip.empty()) {
        Play();
    }
}

void AudioSource::Update() {
    if (!m_bPlaying) {
        return;
    }
    const double now = Now();
    if (!m_bSounding) {
        if (now + 1e-9 >= m_StartAt) {
            // Uses the scheduled time, not the frame's: a start due at 10.0 and noticed at 10.02
            // makes Time read 0.02.
            BeginSound(m_StartAt);
        } else {
            return;
        }
    }
    // The same tolerance as in IsPlaying, so both agree on the end. No Stop is sent, because a
    // clip that does not loop runs out by itself.
    if (!m_bLoop && now - m_StartedAt >= m_ClipLength - 1e-6) {
        m_bPlaying = false;
        m_bSounding = false;
    }
}

// Also cancels a pending delay, so enabling the source again does not resume it.
void AudioSource::OnDisable() {
    Stop();
}

std::vector<AudioRequest> AudioSource::TakeRequests() {
    auto& queue = GetAudio().Queue;
    std::vector<AudioRequest> requests(queue.begin(), queue.end());
    queue.clear();
    return requests;
}

void AudioSource::SetRequestHook(std::function<void(const AudioRequest&)> hook) {
    GetAudio().Hook = std::move(hook);
}

void AudioSource::SetClipLengthResolver(std::function<float(const std::string&)> resolver) {
    GetAudio().Resolver = std::move(resolver);
}

} // namespace rb::engine
