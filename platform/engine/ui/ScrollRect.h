#pragma once

#include "engine/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

#include "engine/Behaviour.h"

#include <glm/vec2.hpp>

namespace rb::engine {

class RectTransform;
struct Rect;

// A viewport onto a larger content rectangle that the player drags or scrolls. Clamped movement keeps the
// content covering the viewport (content smaller than the viewport stays at its top or left edge). Drags on
// buttons inside the content reach the scroll view, since buttons take no drags.
class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Clamped };

    Ref<RectTransform> m_Content;
    // The visible area; the scroll view's own rectangle when unset.
    Ref<RectTransform> m_Viewport;
    bool bHorizontal = true;
    bool bVertical = true;
    MovementType m_MovementType = MovementType::Clamped;
    // Pixels per wheel step.
    float ScrollSensitivity = 30.0f;

    // 0 at the left / bottom, 1 at the right / top of the content's travel.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(const glm::vec2& position);
    // Moves the content by a screen-pixel offset on the enabled axes (clamped).
    void ScrollBy(const glm::vec2& screenDelta);

    UIEvent<glm::vec2>& OnValueChanged() { return m_OnValueChanged; }

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnScroll(const PointerEventData& data) override;

private:
    RectTransform* Viewport() const;
    // The content's rectangle and the viewport's, both in the viewport's space.
    bool Bounds(Rect& content, Rect& view) const;
    void Clamp();

    UIEvent<glm::vec2> m_OnValueChanged;
};

} // namespace rb::engine
