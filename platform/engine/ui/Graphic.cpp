/*
 * Works out how a graphic appears by walking up its ancestors on each query, so a change above it
 * shows at the next call and nothing is cached here. DrawColor and GetCanvas both walk this way,
 * for the tinting control and the owning canvas. IsDrawn then joins the canvas result with the
 * graphic's own state and rectangle.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Selectable.h"

namespace rb::engine {

Color Graphic::DrawColor() const {
    Color color = m_Color;
    color.a *= CanvasGroup::EffectiveAlpha(*GetGameObject());
    // A control targets a graphic on its own object or below it.
    for (const Transform* at = GetTransform(); at != nullptr; at = at->Parent()) {
        for (const Selectable* control : at->GetGameObject()->GetComponents<Selectable>()) {
            if (control->TargetGraphic() == this) {
                // The nearest control that targets this graphic wins and the walk stops, so the
                // tints of two controls are not multiplied together.
                return color * control->CurrentTint();
            }
        }
    }
    return color;
}

Canvas* Graphic::GetCanvas() const {
    for (const Transform* at = GetTransform(); at != nullptr; at = at->Parent()) {
        const std::vector<Canvas*> canvases = at->GetGameObject()->GetComponents<Canvas>();
        if (canvases.empty()) {
            continue;
        }
        // The nearest canvas owns the graphic: disabled, it hides it rather than handing it to one above.
        for (Canvas* canvas : canvases) {
            if (canvas->Enabled()) {
                return canvas;
            }
        }
        return nullptr;
    }
    return nullptr;
}

RectTransform* Graphic::GetRectTransform() const {
    return GetGameObject()->GetRectTransform();
}

Rect Graphic::WorldRect() const {
    const RectTransform* rect = GetRectTransform();
    // Without a RectTransform this is a default Rect; IsDrawn is false in that case.
    return rect != nullptr ? rect->WorldRect() : Rect{};
}

std::optional<Rect> Graphic::ClipRect() const {
    return RectMask2D::ClipRect(*GetGameObject());
}

bool Graphic::IsDrawn() const {
    return IsActiveAndEnabled() && GetRectTransform() != nullptr && GetCanvas() != nullptr;
}

} // namespace rb::engine
