#pragma once

#include "engine/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace rb::engine {

class RectTransform;

// A value between a minimum and a maximum (0 and 1 unless set), changed by pressing or dragging along the
// slider's rectangle. The fill rectangle's anchors span from the start to the value and the handle's sit at
// the value, so the front-end draws them as ordinary images.
class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float Value() const { return m_Value; }
    // Clamped (and rounded for whole numbers); listeners are told when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as a fraction 0..1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);

    float MinValue() const { return m_MinValue; }
    float MaxValue() const { return m_MaxValue; }
    void SetRange(float minValue, float maxValue);
    bool WholeNumbers() const { return m_bWholeNumbers; }
    void SetWholeNumbers(bool value);
    Direction GetDirection() const { return m_Direction; }
    void SetDirection(Direction direction);

    UIEvent<float>& OnValueChanged() { return m_OnValueChanged; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void Awake() override;

    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;

    // For the authored fields: puts the current value in range and the visuals in place.
    void Refresh();

private:
    void Set(float value, bool notify);
    void SetFromPointer(const glm::vec2& screen);
    void UpdateVisuals();
    float Clean(float value) const;

    float m_Value = 0.0f;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_bWholeNumbers = false;
    Direction m_Direction = Direction::LeftToRight;
    UIEvent<float> m_OnValueChanged;
};

} // namespace rb::engine
