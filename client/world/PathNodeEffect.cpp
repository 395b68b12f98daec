/*
 * Fades the marker's material out over three seconds and destroys its object three seconds after
 * that, about six seconds after Start; without a mesh renderer it logs an error and schedules no
 * removal.
 */
#include "world/PathNodeEffect.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace rb {

void PathNodeEffect::Start() {
    if (!meshRenderer) {
        engine::Log::Error("path marker without a mesh renderer: " + GetGameObject()->Name());
        return;
    }
    engine::GameObject* marker = GetGameObject();
    engine::Tweens::Fade(meshRenderer->GetMaterial(), 0.0f, kFadeSeconds).OnComplete([marker] {
        Destroy(marker, kLingerSeconds);
    });
}

} // namespace rb
