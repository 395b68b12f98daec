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
};

} // namespace rb
