#pragma once

#include <any>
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
struct PlaySoundSuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 170;
    int Id() const override { return EventId; }
    int SerialId = 0;
    std::string SoundAssetName;
    float Duration = 0.0f;
    std::any UserData;
};

struct PlaySoundFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 171;
    int Id() const override { return EventId; }
    int SerialId = 0;
    std::string SoundAssetName;
    std::string SoundGroupName;
    PlaySoundParams Params;
    PlaySoundErrorCode ErrorCode = PlaySoundErrorCode::Unknown;
    std::string ErrorMessage;
    std::any UserData;
};

} // namespace rb::framework
