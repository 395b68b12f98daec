/*
 * Plays the framework's sounds as mixer voices, translating between the framework's serial ids and
 * the mixer's voice numbers. Play records the pair in m_Voices, and the other calls look the id up
 * there; an unknown id is ignored or reported as not playing. Update drops pairs whose voice has
 * ended, so the map does not grow with every finished sound.
 */
#include "sdl/MixerSoundBackend.h"

#include "framework/FrameworkRegistry.h"
#include "framework/sound/SoundComponent.h"
#include "sdl/AudioMixer.h"

namespace rb::sdl {

using namespace rb::framework;

void MixerSoundBackend::Play(const SoundPlayback& playback) {
    AudioMixer::Voice voice;
    voice.Clip = playback.SoundAssetName;
    voice.Volume = playback.Volume;
    voice.bMute = playback.Mute;
    voice.bLoop = playback.Params.Loop;
    voice.SpatialBlend = playback.Params.SpatialBlend;
    voice.MaxDistance = playback.Params.MaxDistance;
    voice.Position = playback.WorldPosition;
    // The resource component has read the file already (archives included); the mixer decodes those bytes.
    const std::vector<std::uint8_t>* bytes = playback.Clip != nullptr ? &playback.Clip->Bytes : nullptr;
    // The bytes are passed by pointer, still owned by the playback's clip. Without a clip the
    // pointer is null and the mixer has only the asset name.
    m_Voices[playback.SerialId] = m_Mixer.Play(voice, bytes);
}

void MixerSoundBackend::Stop(int serialId) {
    if (auto found = m_Voices.find(serialId); found != m_Voices.end()) {
        m_Mixer.Stop(found->second);
        m_Voices.erase(found);
    }
}

bool MixerSoundBackend::IsPlaying(int serialId) const {
    auto found = m_Voices.find(serialId);
    return found != m_Voices.end() && m_Mixer.IsPlaying(found->second);
}

void MixerSoundBackend::SetVolume(int serialId, float volume, bool mute) {
    if (auto found = m_Voices.find(serialId); found != m_Voices.end()) {
        m_Mixer.SetVolume(found->second, volume, mute);
    }
}

void MixerSoundBackend::Update(float) {
    std::erase_if(m_Voices, [this](const auto& item) { return !m_Mixer.IsPlaying(item.second); });
}

void MixerSoundBackend::AttachTo(AudioMixer& mixer) {
    SoundComponent* sound = FrameworkRegistry::Get<SoundComponent>();
    if (sound != nullptr && dynamic_cast<MixerSoundBackend*>(&sound->Backend()) == nullptr) {
        // The backend keeps a reference to the mixer, so the mixer must outlive its use by the
        // component.
        sound->SetBackend(std::make_shared<MixerSoundBackend>(mixer));
    }
}

} // namespace rb::sdl
