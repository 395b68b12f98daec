#pragma once

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace rb::engine {

// Runs its click listeners when the player clicks it; a click on a button that is not interactable does
// nothing (it still takes the click, so nothing behind it gets it).
class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<>& OnClick() { return m_OnClick; }
    // The player's click, and what tests and keys call for one.
    void Press();

    void OnPointerClick(const PointerEventData& data) override;

private:
    UIEvent<> m_OnClick;
};

} // namespace rb::engine
