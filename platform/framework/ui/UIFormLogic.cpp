/*
 * Gives UI form logic its default behaviour: opening makes the form available and shows it,
 * closing undoes both, and the other callbacks do nothing.
 */
#include "framework/ui/UIFormLogic.h"

#include "engine/GameObject.h"
#include "framework/FrameworkRegistry.h"
#include "framework/ui/UIComponent.h"

namespace rb::framework {

void UIFormLogic::SetVisible(bool visible) {
    if (!m_bAvailable) {
        return;
    }
    m_bVisible = visible;
    GetGameObject()->SetActive(visible);
}

void UIFormLogic::Close(std::any userData) {
    // With no record or no registered UI component, the request is dropped silently.
    if (m_UIForm) {
        if (auto* ui = FrameworkRegistry::Get<UIComponent>()) {
            ui->CloseUIForm(m_UIForm->SerialId(), std::move(userData));
        }
    }
}

void UIFormLogic::OnInit(const std::any&) {}

void UIFormLogic::OnOpen(const std::any&) {
    // Must come before SetVisible, which ignores calls while unavailable.
    m_bAvailable = true;
    SetVisible(true);
}

void UIFormLogic::OnClose(bool, const std::any&) {
    // Hide first, since an unavailable form can no longer be deactivated through SetVisible.
    SetVisible(false);
    m_bAvailable = false;
}

void UIFormLogic::OnPause() {}

void UIFormLogic::OnResume() {}

void UIFormLogic::OnCover() {}

void UIFormLogic::OnReveal() {}

void UIFormLogic::OnRefocus(const std::any&) {}

void UIFormLogic::OnUpdate(float, float) {}

void UIFormLogic::OnDepthChanged(int, int) {}

} // namespace rb::framework
