/*
 * Fills the three parameter sets that SoundComponentExt plays with; each is reset to its defaults
 * first, so running Init again drops any value changed in between.
 */
#include "shell/SoundConfigs.h"

namespace rb {

void SoundConfigs::Init() {
    InitBgmParam();
    InitUISoundParam();
    InitSpaceSoundParam();
}

void SoundConfigs::InitBgmParam() {
    BgmParam = {};
    BgmParam.Loop = true;
    BgmParam.SpatialBlend = 0.0f;
    BgmParam.VolumeInSoundGroup = 0.3f;
}

void SoundConfigs::InitUISoundParam() {
    UISoundParam = {};
    UISoundParam.Loop = false;
    UISoundParam.SpatialBlend = 0.0f;
}

void SoundConfigs::InitSpaceSoundParam() {
    SpaceSoundParam = {};
    SpaceSoundParam.Loop = false;
    // 1.0 here against 0.0 in the other two sets, matching the position that only PlaySound
    // passes.
    SpaceSoundParam.SpatialBlend = 1.0f;
    SpaceSoundParam.MaxDistance = 15.0f;
    SpaceSoundParam.Priority = 100;
}

} // namespace rb
