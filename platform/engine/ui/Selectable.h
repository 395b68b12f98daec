#pragma once

#include "engine/Behaviour.h"
#include "engine/Maths.h"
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

    // The graphic tinted by the control's state: the target graphic, else the first graphic on its object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    // The tint for the current state, multiplied into the target graphic's drawn colour: pressed while the
    // pointer holds it down, disabled while it is not interactable.
    Color CurrentTint() const;

    Ref<Graphic> m_TargetGraphic;
    Color NormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

private:
    bool m_bInteractable = true;
};

} // namespace rb::engine
