/*
 * Runs the click listeners for a button 0 click or a direct Press, if interactable.
 */
#include "engine/ui/Button.h"

namespace rb::engine {

void Button::Press() {
    if (IsInteractable()) {
        m_OnClick.Invoke();
    }
}

void Button::OnPointerClick(const PointerEventData& data) {
    if (data.Button == 0) {
        Press();
    }
}

} // namespace rb::engine
