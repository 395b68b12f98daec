/*
 * Keeps the fitter in the layout pass while it is enabled, and sizes the rectangle when that pass
 * calls Fit.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UISystem.h"

namespace rb::engine {

// Also on deletion: objects made while the world is torn down go without OnDisable.
ContentSizeFitter::~ContentSizeFitter() {
    UISystem::RemoveFromLayoutPass(this);
}

void ContentSizeFitter::OnEnable() {
    UISystem::AddToLayoutPass(this);
}

void ContentSizeFitter::OnDisable() {
    UISystem::RemoveFromLayoutPass(this);
}

bool ContentSizeFitter::Fit() {
    RectTransform* rect = GetGameObject()->GetRectTransform();
    const LayoutGroup* group = GetComponent<LayoutGroup>();
    // Without a rectangle or a layout group there is nothing to measure, and the size counts as
    // unchanged.
    if (rect == nullptr || group == nullptr) {
        return false;
    }
    const glm::vec2 before = rect->Size();
    // Both axes are measured before either is set, so the new width does not alter the height
    // applied in this call.
    const glm::vec2 preferred = group->PreferredSize();
    if (m_HorizontalFit == FitMode::PreferredSize) {
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferred.x);
    }
    if (m_VerticalFit == FitMode::PreferredSize) {
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferred.y);
    }
    return rect->Size() != before;
}

} // namespace rb::engine
