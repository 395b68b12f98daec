/*
 * Passes the game speed through to the engine's time scale and forwards the engine's frame tick to
 * the registry's framework step.
 */
#include "framework/BaseComponent.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "framework/FrameworkRegistry.h"

namespace rb::framework {

float BaseComponent::GameSpeed() const {
    return engine::Time::TimeScale();
}

void BaseComponent::SetGameSpeed(float speed) {
    // A negative speed is raised to 0, so -2 pauses the game.
    engine::Time::SetTimeScale(speed < 0.0f ? 0.0f : speed);
}

void BaseComponent::ShutdownFramework() {
    engine::Log::Info("Shutdown game framework...");
    // Shutdown has to come before Clear, since it walks the list that Clear empties.
    FrameworkRegistry::Shutdown();
    FrameworkRegistry::Clear();
}

void BaseComponent::Update() {
    if (FrameworkRegistry::Get<BaseComponent>() != this) {
        return;
    }
    FrameworkRegistry::Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
}

} // namespace rb::framework
