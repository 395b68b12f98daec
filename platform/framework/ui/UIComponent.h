#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "framework/FrameworkComponent.h"
#include "framework/ui/UIForm.h"
#include "framework/ui/UIFormLogic.h"
#include "framework/ui/UIGroupHelperBase.h"

namespace rb::framework {

// UI forms in named groups ordered by depth. Opening loads the form's .mold through the resource component,
// instantiates it under the group's object and drives the UIFormLogic on the template's root object: init
// once, open, then pause/resume, cover/reveal and depth changes as forms come and go above it, update every
// framework step while not paused, close. Outcomes are events (140-142).
class UIComponent : public FrameworkComponent {
public:
    struct UIGroup {
        std::string Name;
        int Depth = 0;
        bool Pause = false;
        engine::Ref<engine::GameObject> Root;
        engine::Ref<UIGroupHelperBase> Helper;
        // Bottom first.
        std::vector<std::shared_ptr<UIForm>> Forms;
    };

    UIComponent() = default;
    ~UIComponent() override = default;

    // The group helper type, by its engine component-registry name; empty for the framework's plain one.
    std::string m_UIGroupHelperTypeName;

    bool AddUIGroup(const std::string& uiGroupName, int depth = 0);
    bool HasUIGroup(const std::string& uiGroupName) const { return m_Groups.count(uiGroupName) != 0; }
    const UIGroup* GetUIGroup(const std::string& uiGroupName) const;
    int UIGroupCount() const { return static_cast<int>(m_Groups.size()); }
    void SetUIGroupDepth(const std::string& uiGroupName, int depth);
    // A paused group pauses (and covers) every form in it.
    void SetUIGroupPause(const std::string& uiGroupName, bool pause);

    // Answers the form's serial id (1, 2, ...); the outcome is an open success or failure event.
    int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority = 0,
                   bool pauseCoveredUIForm = false, std::any userData = {});
    int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, std::any userData) {
        return OpenUIForm(uiFormAssetName, uiGroupName, 0, false, std::move(userData));
    }
    // A loading form is cancelled; an open one is closed at once.
    bool CloseUIForm(int serialId, std::any userData = {});
    bool CloseUIForm(const UIForm* uiForm, std::any userData = {});
    void CloseAllLoadedUIForms(std::any userData = {});
    void CloseAllLoadingUIForms();
    // Brings the form to the top of its group.
    void RefocusUIForm(int serialId, std::any userData = {});

    bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
    bool IsLoadingUIForm(int serialId) const { return m_Loading.count(serialId) != 0; }
    UIForm* GetUIForm(int serialId) const;
    UIForm* GetUIForm(const std::string& uiFormAssetName) const;
    std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
    std::vector<UIForm*> GetAllLoadedUIForms() const;

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    struct Loading {
        std::string AssetName;
        std::string GroupName;
        bool PauseCoveredUIForm;
        std::any UserData;
    };

    void OnAssetLoaded(int serialId, Loading& loading, engine::GameObject* original, float duration);
    void FireFailure(int serialId, const Loading& loading, const std::string& error);
    void Refresh(UIGroup& group);
    // Takes the form by value: callers pass the group's own entry, which closing erases.
    void Close(UIGroup& group, std::shared_ptr<UIForm> form, bool isShutdown, std::any userData, bool fireEvent);
    std::pair<UIGroup*, std::shared_ptr<UIForm>> Find(int serialId);

    std::map<std::string, UIGroup> m_Groups;
    std::map<int, Loading> m_Loading;
    int m_NextSerialId = 1;
};

} // namespace rb::framework
