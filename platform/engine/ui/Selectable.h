#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace rb::engine {

class Graphic;

// A control the player operates. Pointer input reaches it only through a raycast target: its target graphic
// or any graphic on it or below it.
class Selectable : public Behaviour {
public:
    bool Interactable() const { return m_bInteractable; }
    void SetInteractable(bool value) { m_bInteractable = value; }
    // Its own flag, the canvas groups above, and active and enabled.
    bool IsInteractable() const;

    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    Ref<Graphic> m_TargetGraphic;

private:
    bool m_bInteractable = true;
};

} // namespace rb::engine
