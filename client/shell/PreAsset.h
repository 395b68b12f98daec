#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {
class GameObject;
}

namespace rb {

// Scene singleton holding the effect templates that player paths and money effects instantiate.
class PreAsset : public engine::Behaviour {
public:
    // The holder, or none before its object exists.
    inline static PreAsset* Instance = nullptr;

    engine::GameObject* PathNodeEffect = nullptr;
    engine::GameObject* FlyMoneyEffect = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

} // namespace rb
