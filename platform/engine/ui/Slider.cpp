#include "engine/ui/Slider.h"

#include "engine/GameObject.h"
#include "engine/Maths.h"
#include "engine/RectTransform.h"

#include <cmath>

namespace rb::engine {

namespace {

bool IsVertical(Slider::Direction direction) {
    return direction == Slider::Direction::BottomToTop || direction == Slider::Direction::TopToBottom;
}

// The value grows towards the left or the bottom.
bool IsReversed(Slider::Direction direction) {
    return direction == Slider::Direction::RightToLeft || direction == Slider::Direction::TopToBottom;
}

} // namespace

float Slider::Clean(float value) const {
    value = Maths::Clamp(value, m_MinValue, m_MaxValue);
    return m_bWholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    const float clean = Clean(value);
    const bool changed = clean != m_Value;
    m_Value = clean;
    UpdateVisuals();
    if (changed && notify) {
        m_OnValueChanged.Invoke(m_Value);
    }
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::NormalizedValue() const {
    return m_MaxValue > m_MinValue ? (m_Value - m_MinValue) / (m_MaxValue - m_MinValue) : 0.0f;
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(Maths::LerpUnclamped(m_MinValue, m_MaxValue, Maths::Clamp01(fraction)));
}

void Slider::SetRange(float minValue, float maxValue) {
    m_MinValue = minValue;
    m_MaxValue = std::max(minValue, maxValue);
    Set(m_Value, true);
}

void Slider::SetWholeNumbers(bool value) {
    m_bWholeNumbers = value;
    Set(m_Value, true);
}

void Slider::SetDirection(Direction direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void Slider::Refresh() {
    m_MaxValue = std::max(m_MinValue, m_MaxValue);
    m_Value = Clean(m_Value);
    UpdateVisuals();
}

void Slider::Awake() {
    Refresh();
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool vertical = IsVertical(m_Direction);
    const bool reversed = IsReversed(m_Direction);
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = m_FillRect.Get()) {
        glm::vec2 low = fill->AnchorMin();
        glm::vec2 high = fill->AnchorMax();
        low[axis] = reversed ? 1.0f - t : 0.0f;
        high[axis] = reversed ? 1.0f : t;
        fill->SetAnchorMin(low);
        fill->SetAnchorMax(high);
    }
    if (RectTransform* handle = m_HandleRect.Get()) {
        glm::vec2 low = handle->AnchorMin();
        glm::vec2 high = handle->AnchorMax();
        low[axis] = high[axis] = reversed ? 1.0f - t : t;
        handle->SetAnchorMin(low);
        handle->SetAnchorMax(high);
    }
}

void Slider::SetFromPointer(const glm::vec2& screen) {
    const RectTransform* rect = GetGameObject()->GetRectTransform();
    if (rect == nullptr || !IsInteractable()) {
        return;
    }
    const Rect area = rect->GetRect();
    const glm::vec3 local = rect->InverseTransformPoint({screen.x, screen.y, rect->Position().z});
    const bool vertical = IsVertical(m_Direction);
    const bool reversed = IsReversed(m_Direction);
    const float length = vertical ? area.Height : area.Width;
    if (length <= 0.0f) {
        return;
    }
    float t = vertical ? (local.y - area.Y) / length : (local.x - area.X) / length;
    t = Maths::Clamp01(t);
    SetNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    SetFromPointer(data.Position);
}

void Slider::OnDrag(const PointerEventData& data) {
    SetFromPointer(data.Position);
}

} // namespace rb::engine
