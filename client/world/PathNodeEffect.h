#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace rb::engine {
class MeshRenderer;
}

namespace rb {

// A marker on a node of a shown path: fades out, then removes itself.
class PathNodeEffect : public engine::Behaviour {
public:
    static constexpr float kFadeSeconds = 3.0f;
    // How long the faded marker stays before it goes.
    static constexpr float kLingerSeconds = 3.0f;

    engine::Ref<engine::MeshRenderer> meshRenderer;

    void Start() override;
};

} // namespace rb
