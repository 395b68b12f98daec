#pragma once

namespace rb::framework {

// How one sound plays. The client keeps shared presets of these; the sound component copies them per play.
struct PlaySoundParams {
    float Time = 0.0f;
    bool MuteInSoundGroup = false;
    bool Loop = false;
    // Higher wins an agent when a group is full.
    int Priority = 0;
    float VolumeInSoundGroup = 1.0f;
    float FadeInSeconds = 0.0f;
    float Pitch = 1.0f;
    float PanStereo = 0.0f;
    // 0 flat, 1 fully positional.
    float SpatialBlend = 0.0f;
    float MaxDistance = 100.0f;
    float DopplerLevel = 1.0f;
};

} // namespace rb::framework
