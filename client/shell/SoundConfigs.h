#pragma once

#include "framework/sound/PlaySoundParams.h"

namespace rb {

// The three shared playback parameter sets, made once at start-up before the first sound.
class SoundConfigs {
public:
    inline static framework::PlaySoundParams BgmParam;
    inline static framework::PlaySoundParams UISoundParam;
    inline static framework::PlaySoundParams SpaceSoundParam;

    static void Init();
    static void InitBgmParam();
    static void InitUISoundParam();
    static void InitSpaceSoundParam();
    // The player's music and effect volumes (0 to 1, "Setting.MusicVolume" and "Setting.SoundVolume"): the
    // music's share of its group scales with the first, interface and world sounds with the second; music
    // already playing follows at once.
    static void ApplyVolumes(float music, float effects);
    // The volumes stored in the settings (1 where none is), applied.
    static void ApplyStoredVolumes();
    static constexpr float BgmVolume = 0.3f;
};

} // namespace rb
