#pragma once

#include <string>

#include "framework/event/GameEventArgs.h"
#include "framework/sound/PlaySoundParams.h"

namespace rb::framework {

enum class PlaySoundErrorCode {
    Unknown,
    SoundGroupNotExist,
    SoundGroupHasNoAgent,
    LoadAssetFailure,
    IgnoredDueToLowPriority
};

// Fired queued by the sound component once a sound has started, or could not.
struct PlaySoundSuccessEventArgs : GameEventArgsWithUserData<170> {
    int SerialId = 0;
    std::string SoundAssetName;
    float Duration = 0.0f;
};

struct PlaySoundFailureEventArgs : GameEventArgsWithUserData<171> {
    int SerialId = 0;
    std::string SoundAssetName;
    std::string SoundGroupName;
    PlaySoundParams Params;
    PlaySoundErrorCode ErrorCode = PlaySoundErrorCode::Unknown;
    std::string ErrorMessage;
};

} // namespace rb::framework
