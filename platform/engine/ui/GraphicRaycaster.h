#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {

// Put on a canvas, lets the pointer hit the raycast targets of that canvas and of the canvases nested in it.
// A canvas tree without one is drawn but takes no pointer input.
class GraphicRaycaster : public Behaviour {
public:
    // Lets the pointer pass through graphics drawn fully transparent (by default they still take hits, so an
    // invisible panel can catch the pointer).
    bool bIgnoreTransparent = false;
};

} // namespace rb::engine
