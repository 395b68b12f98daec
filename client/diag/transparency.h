#pragma once

#include "engine/Ref.h"
#include "engine/input/GuiBehaviour.h"

namespace rb::engine {
class Transform;
}

namespace rb {

// The cloud scene's density and darkness sliders; every cloud follows the values they set.
// NOLINTNEXTLINE(readability-identifier-naming): named as the scenes author it
class transparency : public engine::GuiBehaviour {
public:
    engine::Ref<engine::Transform> cl1;
    engine::Ref<engine::Transform> cl2;
    engine::Ref<engine::Transform> cl3;
    engine::Ref<engine::Transform> cl4;
    engine::Ref<engine::Transform> cl5;

    inline static float darkness = 0.0f;
    inline static float density = 1.0f;

    void OnGUI() override;
};

} // namespace rb
