#pragma once

#include "engine/Maths.h"
#include "engine/Ref.h"

namespace rb::engine {
class GameObject;
class Material;
class SkinnedMeshRenderer;
} // namespace rb::engine

namespace rb {

// Flashes the colour of a model's material (a plain helper, not a scene component).
class MatColorComponent {
public:
    static constexpr float kBlinkSeconds = 0.2f;
    static constexpr int kBlinkTimes = 5;

    // The material of the first skinned mesh under the model; none when the model has no skinned mesh.
    engine::Material* mat = nullptr;
    engine::Color originColor{1.0f};

    explicit MatColorComponent(engine::GameObject* model);

    void Blink(const engine::Color& c);
    void Resume();

private:
    // The material lives in its renderer: gone with it.
    engine::Ref<engine::SkinnedMeshRenderer> m_Renderer;
};

} // namespace rb
