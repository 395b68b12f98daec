#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace rb::engine {

bool Selectable::IsInteractable() const {
    return m_bInteractable && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(*GetGameObject());
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* target = m_TargetGraphic.Get()) {
        return target;
    }
    return GetComponent<Graphic>();
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) {
        return DisabledColor;
    }
    return EventSystem::PressedObject() == GetGameObject() ? PressedColor : NormalColor;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    m_TargetGraphic = graphic;
}

} // namespace rb::engine
