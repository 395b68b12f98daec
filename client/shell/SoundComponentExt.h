#pragma once

#include <string>

#include <glm/vec3.hpp>

namespace rb::framework {
class SoundComponent;
}

namespace rb {

// The one way the client plays sounds: a short name becomes a full asset name, a group and a parameter set.
// Each play answers the sound component's serial id (0 without a component).
class SoundComponentExt {
public:
    // A short sound name split into its asset name and extension.
    struct SoundWithSuffix {
        std::string SoundAsst;
        std::string Suffix;

        // "reward.mp3" gives reward/mp3, "click" click/wav, "a.b.c" a/b.
        static SoundWithSuffix Split(const std::string& soundName);
    };

    // An interface sound: group "UI", the interface parameters.
    static int PlayUI(framework::SoundComponent* comp, const std::string& soundAsset);
    // A world sound at a position: group "Space", the positional parameters.
    static int PlaySound(framework::SoundComponent* comp, const std::string& soundAsset, const glm::vec3& position);
    // The looping background music "bgm.mp3" in group "UI".
    static int PlayBgm(framework::SoundComponent* comp);
    // The serial id of the music last started, so a volume change reaches it while it plays.
    inline static int BgmSerialId = 0;
    // Disables every audio listener in the loaded scenes.
    static void DisableAllListeners(framework::SoundComponent* comp);
};

} // namespace rb
