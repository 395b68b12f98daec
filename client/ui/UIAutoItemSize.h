#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {
class RectTransform;
} // namespace rb::engine

namespace rb {

// Shares the width of a content area out among the columns of the grid layout below it, one frame after
// start (when the content has its size).
class UIAutoItemSize : public engine::Behaviour {
public:
    int xCount = 1;
    engine::RectTransform* contentRT = nullptr;
    // Square cells.
    bool IsCube = false;

    void Start() override;
    void Apply();
};

} // namespace rb
