#pragma once

#include <string>

namespace rb {

// The one way the client plays sounds: a short name becomes a full asset name, a group and a parameter set.
class SoundComponentExt {
public:
    // A short sound name split into its asset name and extension.
    struct SoundWithSuffix {
        std::string SoundAsst;
        std::string Suffix;

        // "reward.mp3" gives reward/mp3, "click" click/wav, "a.b.c" a/b.
        static SoundWithSuffix Split(const std::string& soundName);
    };
};

} // namespace rb
