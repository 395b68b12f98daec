#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "framework/resource/Asset.h"
#include "framework/sound/PlaySoundParams.h"

namespace rb::framework {

// One sound handed to the output: what the agents of a sound group ask the backend to play.
struct SoundPlayback {
    int SerialId = 0;
    std::string SoundAssetName;
    std::string SoundGroupName;
    int AgentIndex = 0;
    std::shared_ptr<AudioClipAsset> Clip;
    PlaySoundParams Params;
    // Volume after the group's volume and mute are applied.
    float Volume = 1.0f;
    bool Mute = false;
    std::optional<glm::vec3> WorldPosition;
};

} // namespace rb::framework
