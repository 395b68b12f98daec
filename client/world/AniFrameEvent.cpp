/*
 * Maps event names sent by animation clips to methods that start an effect or a sound.
 * OnAnimationEvent looks the name up in a fixed table and calls the matching method, which does
 * nothing when its effect, sound name or audio source is not set.
 */
#include "world/AniFrameEvent.h"

#include <string_view>
#include <utility>

#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "world/AnimeComponent.h"
#include "world/ParticleEffect.h"

namespace rb {

namespace {

// The result points into the given text, so it is valid only as long as the string behind it; text
// of blanks only gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

void AniFrameEvent::Start() {
    aniComp = GetComponentInParent<AnimeComponent>();
}

void AniFrameEvent::OnAttackEffect() {
    if (attackEffect) {
        attackEffect->Play();
    }
}

void AniFrameEvent::OnSkillEffect_1() {
    if (skillEffect1) {
        skillEffect1->Play();
    }
}

void AniFrameEvent::OnSkillEffect_2() {
    if (skillEffect2) {
        skillEffect2->Play();
    }
}

void AniFrameEvent::OnAttackSound() {
    const std::string_view sound = TrimBlanks(attackSound);
    if (!sound.empty()) {
        SoundComponentExt::PlaySound(GameEntry::Sound, std::string(sound), GetTransform()->Position());
    }
}

void AniFrameEvent::PlaySound() {
    if (customSource) {
        customSource->Play();
    }
}

void AniFrameEvent::OnAnimationEvent(const std::string& function) {
    // A new event needs a row here as well as a method; a name without a row is ignored silently.
    static const std::pair<const char*, void (AniFrameEvent::*)()> kEvents[] = {
        {"OnAttackEffect", &AniFrameEvent::OnAttackEffect},
        {"OnSkillEffect_1", &AniFrameEvent::OnSkillEffect_1},
        {"OnSkillEffect_2", &AniFrameEvent::OnSkillEffect_2},
        {"OnAttackSound", &AniFrameEvent::OnAttackSound},
        {"PlaySound", &AniFrameEvent::PlaySound},
        {"OnWalkEnd", &AniFrameEvent::OnWalkEnd},
    };
    for (const auto& [name, handler] : kEvents) {
        if (function == name) {
            (this->*handler)();
            return;
        }
    }
}

} // namespace rb
