/*
 * Stands in for real output by counting time: Play adds a sound to a permanent history and to a
 * live list, and Update runs the live entries down and drops those that have ended.
 */
#include "framework/sound/HeadlessSoundBackend.h"

#include <algorithm>

namespace rb::framework {

void HeadlessSoundBackend::Play(const SoundPlayback& playback) {
    m_Played.push_back(playback);
    // A 3 second clip started at 1 has 2 seconds left. Without a clip the length is 0, so a
    // non-looping sound goes at the next Update.
    float length = playback.Clip ? playback.Clip->Length : 0.0f;
    m_Live.push_back({playback.SerialId, length - playback.Params.Time, playback.Params.Loop});
}

void HeadlessSoundBackend::Stop(int serialId) {
    auto before = m_Live.size();
    // An id that is not live leaves no entry in the stop record.
    std::erase_if(m_Live, [serialId](const Live& live) { return live.SerialId == serialId; });
    if (m_Live.size() != before) {
        m_Stopped.push_back(serialId);
    }
}

bool HeadlessSoundBackend::IsPlaying(int serialId) const {
    return std::any_of(m_Live.begin(), m_Live.end(),
                       [serialId](const Live& live) { return live.SerialId == serialId; });
}

void HeadlessSoundBackend::SetVolume(int serialId, float volume, bool mute) {
    for (auto it = m_Played.rbegin(); it != m_Played.rend(); ++it) {
        if (it->SerialId == serialId) {
            it->Volume = volume;
            it->Mute = mute;
            return;
        }
    }
}

void HeadlessSoundBackend::Update(float realElapseSeconds) {
    for (Live& live : m_Live) {
        live.Remaining -= realElapseSeconds;
    }
    // A looping sound may count below zero and still stays until Stop.
    std::erase_if(m_Live, [](const Live& live) { return !live.Loop && live.Remaining <= 0.0f; });
}

std::vector<int> HeadlessSoundBackend::Playing() const {
    std::vector<int> ids;
    for (const Live& live : m_Live) {
        ids.push_back(live.SerialId);
    }
    return ids;
}

} // namespace rb::framework
