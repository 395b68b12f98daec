#include "ui/UGuiGroupHelper.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"

namespace rb {

void UGuiGroupHelper::Awake() {
    EnsureCanvas();
}

void UGuiGroupHelper::Start() {
    EnsureCanvas();
    m_CachedCanvas->SetOverrideSorting(true);
    m_CachedCanvas->SetSortingOrder(DepthFactor * m_Depth);
    StretchOverParent(*GetGameObject());
    // A group canvas at the top of the UI has no rectangle above it to cover: it takes the screen instead.
    m_CachedCanvas->FitToScreen();
}

void UGuiGroupHelper::StretchOverParent(engine::GameObject& object) {
    engine::RectTransform* rect = object.GetRectTransform();
    if (rect == nullptr) {
        rect = object.MakeRectTransform();
    }
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
}

void UGuiGroupHelper::SetDepth(int depth) {
    UIGroupHelperBase::SetDepth(depth);
    m_Depth = depth;
    // The UI component sets the depth as soon as it adds the helper, possibly before Awake.
    EnsureCanvas();
    m_CachedCanvas->SetOverrideSorting(true);
    m_CachedCanvas->SetSortingOrder(DepthFactor * depth);
}

void UGuiGroupHelper::EnsureCanvas() {
    if (m_CachedCanvas != nullptr) {
        return;
    }
    engine::GameObject& object = *GetGameObject();
    m_CachedCanvas = object.GetComponent<engine::Canvas>();
    if (m_CachedCanvas == nullptr) {
        m_CachedCanvas = object.AddComponent<engine::Canvas>();
    }
    m_CachedCanvas->SetReferenceResolution({ReferenceWidth, ReferenceHeight});
    m_CachedCanvas->SetMatchWidthOrHeight(MatchWidthOrHeight);
    if (object.GetComponent<engine::GraphicRaycaster>() == nullptr) {
        object.AddComponent<engine::GraphicRaycaster>();
    }
}

} // namespace rb
