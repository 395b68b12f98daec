#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "world/EAniStatus.h"

namespace rb::engine {
class Animator;
class ParticleSystem;
} // namespace rb::engine

namespace rb::framework {
class Asset;
}

namespace rb {

class PawnEntity;

// Turns a pawn's state into the parameters of its model's animation state machine. The parameter names are
// the contract with the authored state machines (see Role.mold).
class AnimeComponent : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> ani;
    bool bFrozen = false;
    bool bDead = false;
    bool bAttack = false;
    // The pawn on the same object: it lives as long as this component.
    PawnEntity* owner = nullptr;
    // Not used by the logic; kept for what effects and scripts author.
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    std::vector<std::string> aniParams;

    // Finds the model's animator (an inactive one too) and the names of its parameters.
    AnimeComponent* Init(PawnEntity* pawn);

    void Relive();
    void Jump();
    void Dead();
    void Collect(int aniType);
    void CollectDone();
    void Operate();
    void Play(EAniStatus status);
    void Frozen() { Play(EAniStatus::Frozen); }
    void UnFrozen() { bFrozen = false; }
    void SetAniSpeed(float val);
    void UseSkill(std::uint32_t id);
    void DoWork(bool bWork);

    // Load-success callback of an effect asset; the user data is the world position (glm::vec3) to play at.
    void LoadEffectCallback(const std::string& assetName, std::shared_ptr<framework::Asset> asset, float duration,
                            const std::any& userData);

    // After the pawn has walked this frame: the walk animation follows the pawn's IsMoving.
    void LateUpdate() override;

private:
    // The animator exists and its object is active in the scene.
    bool AnimatorLive() const;
};

} // namespace rb
