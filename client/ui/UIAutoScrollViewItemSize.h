#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {
class RectTransform;
} // namespace rb::engine

namespace rb {

// Sizes the cells of the grid layout below it as fractions of a content area, one frame after start. A
// fraction of 0 or less is not given: that side keeps the cell's aspect (or the full side when neither is).
class UIAutoScrollViewItemSize : public engine::Behaviour {
public:
    float precentX = 0.0f;
    float precentY = 0.0f;
    engine::RectTransform* contentRT = nullptr;
    bool isCube = false;

    void Start() override;
    void Apply();
};

} // namespace rb
