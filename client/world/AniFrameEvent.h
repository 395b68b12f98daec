#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/anim/IAnimationEventReceiver.h"

namespace rb::engine {
class AudioSource;
}

namespace rb {

class AnimeComponent;
class ParticleEffect;

// Sits on a model's animator object and answers the named events its clips fire at given frames with
// effects and sounds.
class AniFrameEvent : public engine::Behaviour, public engine::IAnimationEventReceiver {
public:
    engine::Ref<AnimeComponent> aniComp;
    engine::Ref<ParticleEffect> attackEffect;
    engine::Ref<ParticleEffect> skillEffect1;
    engine::Ref<ParticleEffect> skillEffect2;
    std::string attackSound;
    engine::Ref<engine::AudioSource> customSource;

    void OnAttackEffect();
    // Named as the animation events call them.
    void OnSkillEffect_1(); // NOLINT(readability-identifier-naming)
    void OnSkillEffect_2(); // NOLINT(readability-identifier-naming)
    void OnAttackSound();
    void PlaySound();
    void OnWalkEnd() {}

    void Start() override;
    void OnAnimationEvent(const std::string& function) override;
};

} // namespace rb
