#pragma once

#include "engine/Behaviour.h"

namespace rb {

// Placed in a scene, it loads the start-up scene "Init" once, before its first frame: a way back to the start.
class Test : public engine::Behaviour {
public:
    void Start() override;
};

} // namespace rb
