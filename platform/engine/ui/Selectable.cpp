#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace rb::engine {

bool Selectable::IsInteractable() const {
    return m_bInteractable && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(*GetGameObject());
}

Graphic* Selectable::TargetGraphic() const {
    return m_TargetGraphic.Get();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    m_TargetGraphic = graphic;
}

} // namespace rb::engine
