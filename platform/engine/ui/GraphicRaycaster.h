#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {

// Put on a canvas, lets the pointer hit the raycast targets of that canvas and of the canvases nested in it.
// A canvas tree without one is drawn but takes no pointer input.
class GraphicRaycaster : public Behaviour {
public:
    // Whether graphics hidden by a CanvasGroup alpha of 0 still take hits (they do by default).
    bool bIgnoreTransparent = false;
};

} // namespace rb::engine
