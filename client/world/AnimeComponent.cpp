/*
 * Drives a pawn's animator through named parameters and plays loaded effects in the world. Init
 * has to run first, since it finds the animator and stores the owner; without an animator the
 * parameter calls do nothing. Some calls also need the animator's object to be active, while
 * others, such as Relive and UseSkill, set their parameter regardless. LateUpdate copies the
 * owner's IsMoving into the state machine.
 */
#include "world/AnimeComponent.h"

#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "framework/resource/Asset.h"
#include "world/ParticleEffect.h"
#include "world/PawnEntity.h"

namespace rb {

using engine::Log;

AnimeComponent* AnimeComponent::Init(PawnEntity* pawn) {
    bAttack = false;
    bFrozen = false;
    bDead = false;
    // A model may keep its animated part inactive until it is needed; the triggers that do not wait for
    // the object must still reach it.
    ani = GetComponentInChildren<engine::Animator>(true);
    owner = pawn;
    // Emptied first so that a second Init does not list the names twice.
    aniParams.clear();
    if (ani) {
        for (const engine::AnimatorParameter& parameter : ani->Parameters()) {
            aniParams.push_back(parameter.Name);
        }
    }
    return this;
}

bool AnimeComponent::AnimatorLive() const {
    return ani && ani->GetGameObject()->ActiveInHierarchy();
}

void AnimeComponent::Relive() {
    if (ani) {
        ani->SetTrigger("Relive");
    }
}

void AnimeComponent::Jump() {
    if (AnimatorLive()) {
        ani->SetTrigger("Jump");
    }
}

void AnimeComponent::Dead() {
    if (AnimatorLive()) {
        ani->SetTrigger("Dead");
    }
}

void AnimeComponent::Collect(int aniType) {
    if (AnimatorLive()) {
        // The value stays set until CollectDone puts it back to 0, unlike a trigger, which a
        // transition uses up.
        ani->SetInteger("CollectID", aniType);
    }
}

void AnimeComponent::CollectDone() {
    if (AnimatorLive()) {
        ani->SetInteger("CollectID", 0);
    }
}

void AnimeComponent::Operate() {
    if (ani) {
        ani->SetTrigger("Operate");
    }
}

void AnimeComponent::Play(EAniStatus status) {
    if (!ani) {
        return;
    }
    // Frozen is the only status acted on here. With the animator disabled, bFrozen stays
    // unchanged.
    if (status == EAniStatus::Frozen && ani->Enabled()) {
        bFrozen = true;
        ani->SetTrigger("AnyTrigger");
    }
}

void AnimeComponent::SetAniSpeed(float val) {
    if (ani) {
        ani->SetSpeed(val);
    }
}

void AnimeComponent::UseSkill(std::uint32_t id) {
    if (ani) {
        // Id 12 sets the trigger Skill_12.
        ani->SetTrigger("Skill_" + std::to_string(id));
    }
}

void AnimeComponent::DoWork(bool bWork) {
    if (ani) {
        ani->SetBool("Work", bWork);
    }
}

void AnimeComponent::LoadEffectCallback(const std::string& assetName, std::shared_ptr<framework::Asset> asset,
                                        float duration, const std::any& userData) {
    (void)duration;
    // Both casts yield null on a mismatch, and a null asset casts to null too, so the one test
    // below covers a missing asset, a wrong asset type and wrong user data.
    auto* effectTemplate = dynamic_cast<framework::TemplateAsset*>(asset.get());
    const auto* position = std::any_cast<glm::vec3>(&userData);
    if (effectTemplate == nullptr || effectTemplate->Root() == nullptr || position == nullptr) {
        Log::Error("effect asset is not an object template or has no position: " + assetName);
        return;
    }
    engine::GameObject* effect = engine::Object::Instantiate(effectTemplate->Root());
    effect->GetTransform()->SetPosition(*position);
    if (auto* particleEffect = effect->GetComponent<ParticleEffect>()) {
        particleEffect->Play();
    } else {
        Log::Error("effect asset has no ParticleEffect: " + assetName);
    }
}

void AnimeComponent::LateUpdate() {
    if (owner != nullptr && AnimatorLive()) {
        ani->SetBool("IsMove", owner->IsMoving);
    }
}

} // namespace rb
