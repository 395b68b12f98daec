/*
 * Flashes the material of a model's first skinned mesh and puts back the colour read at
 * construction. Blink and Resume both kill the running tween first, so that two never compete for
 * the colour. Without a renderer both do nothing.
 */
#include "world/MatColorComponent.h"

#include "engine/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace rb {

MatColorComponent::MatColorComponent(engine::GameObject* model) {
    if (model == nullptr) {
        return;
    }
    m_Renderer = model->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (m_Renderer) {
        mat = m_Renderer->GetMaterial();
        originColor = mat->GetColor();
    }
}

void MatColorComponent::Blink(const engine::Color& c) {
    if (!m_Renderer) {
        return;
    }
    engine::Tweens::Kill(mat);
    // Each of the flashes starts again from the colour the blink began with.
    engine::Material* material = mat;
    // The completion callback takes copies instead of this, so it does not need the helper to
    // exist when the five flashes of 0.2 seconds, one second in all, are over.
    const engine::Color origin = originColor;
    engine::Tweens::ColorTo(mat, c, kBlinkSeconds)
        .SetLoops(kBlinkTimes, engine::LoopType::Restart)
        .OnComplete([material, origin] { material->SetColor(origin); });
}

void MatColorComponent::Resume() {
    if (m_Renderer) {
        engine::Tweens::Kill(mat);
        mat->SetColor(originColor);
    }
}

} // namespace rb
