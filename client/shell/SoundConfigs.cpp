#include "shell/SoundConfigs.h"

#include <algorithm>

#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"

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
    BgmParam.VolumeInSoundGroup = BgmVolume;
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

void SoundConfigs::ApplyVolumes(float music, float effects) {
    music = std::clamp(music, 0.0f, 1.0f);
    effects = std::clamp(effects, 0.0f, 1.0f);
    BgmParam.VolumeInSoundGroup = BgmVolume * music;
    UISoundParam.VolumeInSoundGroup = effects;
    SpaceSoundParam.VolumeInSoundGroup = effects;
    if (GameEntry::Sound != nullptr && SoundComponentExt::BgmSerialId != 0) {
        GameEntry::Sound->SetVolumeInSoundGroup(SoundComponentExt::BgmSerialId, BgmParam.VolumeInSoundGroup);
    }
}

void SoundConfigs::ApplyStoredVolumes() {
    if (GameEntry::Setting == nullptr) {
        return;
    }
    ApplyVolumes(GameEntry::Setting->GetFloat(Constant::Setting::MusicVolume, 1.0f),
                 GameEntry::Setting->GetFloat(Constant::Setting::SoundVolume, 1.0f));
}

} // namespace rb
