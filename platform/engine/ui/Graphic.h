#pragma once

#include "engine/Behaviour.h"
#include "engine/Maths.h"
#include "engine/RectTransform.h"
#include "engine/tween/IColorTarget.h"

#include <optional>

namespace rb::engine {

class Canvas;

// Something a canvas draws in its object's rectangle. Disabled graphics are neither drawn nor hit.
// Colour and fade tweens drive it as a colour target.
class Graphic : public Behaviour, public IColorTarget {
public:
    Color GetColor() const override { return m_Color; }
    void SetColor(const Color& color) override { m_Color = color; }
    float GetAlpha() const { return m_Color.a; }
    void SetAlpha(float alpha) { m_Color.a = alpha; }
    // The colour as drawn: alpha multiplied by the canvas groups above, and the state tint of a control
    // that targets this graphic.
    Color DrawColor() const;

    // Whether the pointer can hit this graphic.
    bool RaycastTarget() const { return m_bRaycastTarget; }
    void SetRaycastTarget(bool value) { m_bRaycastTarget = value; }

    // The canvas it is drawn on (the nearest one above it, itself included); null outside any canvas or when
    // that nearest one is disabled.
    Canvas* GetCanvas() const;
    RectTransform* GetRectTransform() const;
    // Its rectangle in world space (screen pixels on a screen-space canvas).
    Rect WorldRect() const;

    // Where drawing and hits are cut off by the masks above (RectMask2D); nothing when unclipped.
    std::optional<Rect> ClipRect() const;

    // Drawn and hittable right now: active, enabled and under an enabled canvas.
    bool IsDrawn() const;

private:
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bRaycastTarget = true;
};

} // namespace rb::engine
