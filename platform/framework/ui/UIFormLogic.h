#pragma once

#include <any>

#include "engine/Behaviour.h"

namespace rb::framework {

class UIForm;

// Base of a UI form's logic: a behaviour on the form template's root object, called back by the UI component.
// Every override calls the base first.
class UIFormLogic : public engine::Behaviour {
public:
    UIFormLogic() = default;
    // Copyable, so a logic authored on a form template keeps its fields in each instance.
    UIFormLogic(const UIFormLogic&) = default;
    UIFormLogic& operator=(const UIFormLogic&) = delete;
    ~UIFormLogic() override = default;

    // The record; null before init and after close.
    rb::framework::UIForm* GetUIForm() const { return m_UIForm; }
    engine::Transform* CachedTransform() const { return GetTransform(); }
    bool Available() const { return m_bAvailable; }
    bool Visible() const { return m_bAvailable && m_bVisible; }
    void SetVisible(bool visible);
    // Asks the UI component to close this form.
    void Close(std::any userData = {});

    // Once per form instance, with the open request's user data.
    virtual void OnInit(const std::any& userData);
    virtual void OnOpen(const std::any& userData);
    virtual void OnClose(bool isShutdown, const std::any& userData);
    virtual void OnPause();
    virtual void OnResume();
    virtual void OnCover();
    virtual void OnReveal();
    virtual void OnRefocus(const std::any& userData);
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);
    // The group's depth and the form's depth inside the group (1 at the bottom).
    virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

private:
    friend class UIComponent;
    rb::framework::UIForm* m_UIForm = nullptr;
    bool m_bAvailable = false;
    bool m_bVisible = false;
};

} // namespace rb::framework
