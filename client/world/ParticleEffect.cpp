/*
 * Starts an effect's particles, optional sub-effect and sounds together and works out how long the
 * whole lasts. Play returns that time and uses it to schedule the removal of the object. Sounds
 * come from soundList or, when that is empty, from an AudioSource on the object itself; PlaySound
 * and StopSound make the same choice, so the sources that were started are the ones stopped.
 */
#include "world/ParticleEffect.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "world/AudioWithDelay.h"
#include "world/ISubParticle.h"

namespace rb {

float ParticleEffect::Play() {
    // Looked up once and kept for later calls; a system on the object itself is preferred to one
    // on a child.
    if (!particle) {
        particle = GetComponent<engine::ParticleSystem>();
    }
    if (!particle) {
        particle = GetComponentInChildren<engine::ParticleSystem>();
    }
    if (!particle) {
        // Every authored effect has one; a bad template must not take the game down.
        engine::Log::Error("effect without a particle system: " + GetGameObject()->Name());
        return 0.0f;
    }
    particle->Play();
    if (auto* sub = GetComponent<ISubParticle>()) {
        sub->Trigger();
    }
    const float soundLength = PlaySound();
    const float duration = particle->Duration();
    // The longest of the three wins: a delayDestroy of 2, a particle duration of 3 and sounds
    // lasting 4.5 seconds give 4.5.
    const float lifetime = std::max(delayDestroy > duration ? delayDestroy : duration, soundLength);
    // A looping effect is not removed here even without dontDestroy, so whoever started it has to
    // end it.
    if (!particle->Looping() && !dontDestroy) {
        Destroy(GetGameObject(), lifetime);
    }
    return lifetime;
}

float ParticleEffect::PlaySound() {
    if (soundList.empty()) {
        auto* own = GetComponent<engine::AudioSource>();
        if (own == nullptr) {
            return 0.0f;
        }
        own->Play();
        return own->ClipLength();
    }
    float longest = 0.0f;
    for (const engine::Ref<AudioWithDelay>& sound : soundList) {
        if (!sound || !sound->ASource) {
            continue;
        }
        sound->ASource->PlayDelayed(sound->DelayTime);
        // A delay of 0.5 seconds before a clip of 2 seconds counts as 2.5, since the wait is part
        // of the time the object must stay.
        longest = std::max(longest, sound->DelayTime + sound->ASource->ClipLength());
    }
    return longest;
}

void ParticleEffect::Stop() {
    if (particle) {
        particle->Stop();
    }
    StopSound();
}

void ParticleEffect::StopSound() {
    if (soundList.empty()) {
        if (auto* own = GetComponent<engine::AudioSource>()) {
            own->Stop();
        }
        return;
    }
    for (const engine::Ref<AudioWithDelay>& sound : soundList) {
        if (sound && sound->ASource) {
            sound->ASource->Stop();
        }
    }
}

} // namespace rb
