#pragma once

#include "engine/ui/LayoutGroup.h"

namespace rb::engine {

// Children in one row (horizontal) or column (vertical, top down) with `Spacing` between them. A child keeps
// its size unless the group controls that size: then, with force-expand, the children share the area
// evenly along the axis and fill it across; without, they take their preferred size along the axis (a
// nested group's, see LayoutGroup::PreferredSizeOf) and fill across.
class LinearLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { m_Spacing = spacing; }

    float m_Spacing = 0.0f;
    bool bChildControlWidth = false;
    bool bChildControlHeight = false;
    bool bChildForceExpandWidth = false;
    bool bChildForceExpandHeight = false;

protected:
    explicit LinearLayoutGroup(bool vertical) : m_bVertical(vertical) {}
    void Place(RectTransform& self, const std::vector<RectTransform*>& children) override;
    glm::vec2 BlockSize(const RectTransform& self, const std::vector<RectTransform*>& children) const override;
    void AppendSettings(std::vector<float>& out) const override;

private:
    std::vector<glm::vec2> ChildSizes(const RectTransform& self, const std::vector<RectTransform*>& children) const;

    bool m_bVertical;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

} // namespace rb::engine
