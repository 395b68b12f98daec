#include "shell/SoundComponentExt.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "framework/sound/SoundComponent.h"
#include "shell/AssetUtility.h"
#include "shell/Constant.h"
#include "shell/SoundConfigs.h"

namespace rb {

namespace {

int Play(framework::SoundComponent* comp, const std::string& soundName, const std::string& group,
         const framework::PlaySoundParams& params, std::optional<glm::vec3> position) {
    // A missing component costs a warning and the id 0, so callers need no test of their own.
    if (comp == nullptr) {
        engine::Log::Warning("no sound component for " + soundName);
        return 0;
    }
    const auto split = SoundComponentExt::SoundWithSuffix::Split(soundName);
    return comp->PlaySound(AssetUtility::GetSoundAsset(split.SoundAsst, split.Suffix), group,
                           Constant::Sound::DefaultPriority, params, position);
}

} // namespace

SoundComponentExt::SoundWithSuffix SoundComponentExt::SoundWithSuffix::Split(const std::string& soundName) {
    const size_t first = soundName.find('.');
    if (first == std::string::npos) {
        return {soundName, "wav"};
    }
    // Only the part between the first two dots is the extension. With no second dot the length is
    // npos and substr takes the rest, so "click." gives an empty extension, not wav.
    const size_t second = soundName.find('.', first + 1);
    const size_t length = second == std::string::npos ? std::string::npos : second - first - 1;
    return {soundName.substr(0, first), soundName.substr(first + 1, length)};
}

int SoundComponentExt::PlayUI(framework::SoundComponent* comp, const std::string& soundAsset) {
    return Play(comp, soundAsset, Constant::SoundGroup::UI, SoundConfigs::UISoundParam, std::nullopt);
}

int SoundComponentExt::PlaySound(framework::SoundComponent* comp, const std::string& soundAsset,
                                 const glm::vec3& position) {
    return Play(comp, soundAsset, Constant::SoundGroup::Space, SoundConfigs::SpaceSoundParam, position);
}

int SoundComponentExt::PlayBgm(framework::SoundComponent* comp) {
    BgmSerialId = Play(comp, "bgm.mp3", Constant::SoundGroup::UI, SoundConfigs::BgmParam, std::nullopt);
    return BgmSerialId;
}

// The component is not used; the listeners are found by a search over the engine's objects.
void SoundComponentExt::DisableAllListeners(framework::SoundComponent*) {
    for (engine::AudioListener* listener : engine::Object::FindObjectsOfType<engine::AudioListener>(true)) {
        listener->SetEnabled(false);
    }
}

} // namespace rb
