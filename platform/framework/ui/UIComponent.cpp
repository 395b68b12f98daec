/*
 * Opens, stacks and closes UI forms in named groups. A group's form list runs from bottom to top,
 * and a form's place in it decides its depth and whether it is covered or paused. OpenUIForm parks
 * a request in m_Loading under a new serial id, and OnAssetLoaded turns the loaded template into a
 * form on top of its group. Whatever changes the order or the pause state ends in Refresh, which
 * brings the forms' flags and callbacks up to date. Form callbacks may call back into this
 * component, so loops that run them work on copies or test the list again.
 */
#include "framework/ui/UIComponent.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/RequestLoad.h"
#include "framework/ui/UIEvents.h"

namespace rb::framework {

namespace {

// Gives null when no event component is registered; callers check for that and then fire nothing.
EventComponent* Events() {
    return FrameworkRegistry::Get<EventComponent>();
}

// Shared by the loader's wrong-type message and by OnAssetLoaded when the template has no root.
const char* const kNotATemplate = "UI form asset is not a template.";

} // namespace

bool UIComponent::AddUIGroup(const std::string& uiGroupName, int depth) {
    if (uiGroupName.empty() || HasUIGroup(uiGroupName)) {
        engine::Log::Error("UI group '" + uiGroupName + "' is invalid or already exist.");
        return false;
    }
    UIGroup group;
    group.Name = uiGroupName;
    group.Depth = depth;
    // A component that is not attached to a game object creates its group roots without a parent.
    engine::Transform* parent = GetGameObject() != nullptr ? GetTransform() : nullptr;
    engine::GameObject* root = engine::GameObject::CreateUI("UI Group - " + uiGroupName, parent);
    UIGroupHelperBase* helper = nullptr;
    if (!m_UIGroupHelperTypeName.empty()) {
        // The cast gives null both when the type cannot be added and when it is not a group
        // helper. Either way the error is logged and the plain base helper below takes over, so
        // the group still works.
        helper = dynamic_cast<UIGroupHelperBase*>(engine::ComponentRegistry::Add(*root, m_UIGroupHelperTypeName));
        if (!helper) {
            engine::Log::Error("Can not make UI group helper '" + m_UIGroupHelperTypeName + "'.");
        }
    }
    if (!helper) {
        helper = root->AddComponent<UIGroupHelperBase>();
    }
    helper->SetDepth(depth);
    group.Root = root;
    group.Helper = helper;
    m_Groups.emplace(uiGroupName, std::move(group));
    return true;
}

// The pointer refers into the map, whose entries do not move when groups are added; it is valid
// until Shutdown clears the groups.
const UIComponent::UIGroup* UIComponent::GetUIGroup(const std::string& uiGroupName) const {
    auto found = m_Groups.find(uiGroupName);
    return found == m_Groups.end() ? nullptr : &found->second;
}

void UIComponent::SetUIGroupDepth(const std::string& uiGroupName, int depth) {
    auto found = m_Groups.find(uiGroupName);
    // An unchanged depth returns early, so forms are not told of a change that did not happen.
    if (found == m_Groups.end() || found->second.Depth == depth) {
        return;
    }
    UIGroup& group = found->second;
    group.Depth = depth;
    if (group.Helper) {
        group.Helper->SetDepth(depth);
    }
    // Iterates over a copy because OnDepthChanged may open or close forms and so alter the group's
    // own list.
    for (const auto& form : std::vector(group.Forms)) {
        if (UIFormLogic* logic = form->Logic()) {
            logic->OnDepthChanged(depth, form->m_DepthInUIGroup);
        }
    }
}

void UIComponent::SetUIGroupPause(const std::string& uiGroupName, bool pause) {
    auto found = m_Groups.find(uiGroupName);
    if (found != m_Groups.end() && found->second.Pause != pause) {
        found->second.Pause = pause;
        Refresh(found->second);
    }
}

int UIComponent::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority,
                            bool pauseCoveredUIForm, std::any userData) {
    // The id is taken before any check, so even a request for an unknown group returns an id that
    // its failure event carries.
    const int serialId = m_NextSerialId++;
    Loading loading{uiFormAssetName, uiGroupName, pauseCoveredUIForm, std::move(userData)};
    if (!HasUIGroup(uiGroupName)) {
        engine::Log::Error("UI group '" + uiGroupName + "' is not exist.");
        FireFailure(serialId, loading, "UI group is not exist.");
        return serialId;
    }
    RequestLoad<TemplateAsset, std::map<int, Loading>> load;
    load.Loaded = [this, serialId](Loading& loaded, std::shared_ptr<TemplateAsset> templ, float duration) {
        OnAssetLoaded(serialId, loaded, templ->Root(), duration);
    };
    load.Failed = [this, serialId](Loading& failed, const std::string& error) { FireFailure(serialId, failed, error); };
    load.NotOfType = kNotATemplate;
    load.LoadFailure = [](const std::string&, const std::string& status, const std::string& error) {
        return "Load UI form failure, status '" + status + "': " + error;
    };
    load.Start(m_Loading, serialId, std::move(loading), uiFormAssetName, priority);
    return serialId;
}

// Common end of the failed opens: logs a warning and, if possible, fires the failure event with
// the request's details. User data is copied because the request is const.
void UIComponent::FireFailure(int serialId, const Loading& loading, const std::string& error) {
    engine::Log::Warning("Open UI form failure, asset name '" + loading.AssetName + "': " + error);
    if (auto* events = Events()) {
        auto e = std::make_shared<OpenUIFormFailureEventArgs>();
        e->SerialId = serialId;
        e->UIFormAssetName = loading.AssetName;
        e->UIGroupName = loading.GroupName;
        e->PauseCoveredUIForm = loading.PauseCoveredUIForm;
        e->ErrorMessage = error;
        e->UserData = loading.UserData;
        events->Fire(this, e);
    }
}

void UIComponent::OnAssetLoaded(int serialId, Loading& loading, engine::GameObject* original, float duration) {
    auto group = m_Groups.find(loading.GroupName);
    // A missing template root is reported ahead of a missing group when both apply.
    if (!original || group == m_Groups.end()) {
        FireFailure(serialId, loading, original ? "UI group is gone." : kNotATemplate);
        return;
    }
    // The copy is created under the group's root, and the lambda looks for the form logic on the
    // new object.
    auto [instance, logic] =
        InstantiateWithLogic<UIFormLogic>(original, group->second.Root ? group->second.Root->GetTransform() : nullptr,
                                          [](engine::GameObject& made) { return made.GetComponent<UIFormLogic>(); });
    if (!logic) {
        FireFailure(serialId, loading, "UI form logic is invalid.");
        return;
    }
    auto form = std::make_shared<UIForm>();
    form->m_SerialId = serialId;
    form->m_UIFormAssetName = loading.AssetName;
    form->m_UIGroupName = loading.GroupName;
    form->m_bPauseCoveredUIForm = loading.PauseCoveredUIForm;
    // Starting as neither paused nor covered means that Refresh gives a new top form no OnResume
    // or OnReveal. In a paused group it gets OnCover and OnPause right after opening.
    form->m_bPaused = false;
    form->m_bCovered = false;
    form->m_Handle = instance;
    form->m_Logic = logic;
    // This raw back pointer is set before OnInit so that the logic can reach its form there. Close
    // resets it, and FrameworkUpdate relies on that to recognise closed forms.
    logic->m_UIForm = form.get();
    logic->OnInit(loading.UserData);
    // The form joins its group between OnInit and OnOpen: lookups by serial id fail during OnInit
    // and succeed during OnOpen.
    group->second.Forms.push_back(form);
    logic->OnOpen(loading.UserData);
    // Assigns the new form its depth and covers or pauses the forms beneath it, before the success
    // event is fired.
    Refresh(group->second);
    if (auto* events = Events()) {
        auto e = std::make_shared<OpenUIFormSuccessEventArgs>();
        e->UIForm = form;
        e->Duration = duration;
        e->UserData = std::move(loading.UserData);
        events->Fire(this, e);
    }
}

// Compares the state each form should have with its stored flags and makes a callback only where
// they differ, so calling it again without a change does nothing.
void UIComponent::Refresh(UIGroup& group) {
    // From the top down: a form is covered by any form above it, and paused under a form that pauses what it
    // covers (or in a paused group).
    bool pause = group.Pause;
    bool cover = false;
    const int count = static_cast<int>(group.Forms.size());
    // The copy keeps the forms alive and the indexes steady while callbacks open or close others.
    std::vector<std::shared_ptr<UIForm>> forms = group.Forms;
    // Take A, B and C from bottom to top, where B pauses what it covers. C stays uncovered, B gets
    // covered but keeps running, and A gets covered and paused.
    for (int i = count - 1; i >= 0; --i) {
        const std::shared_ptr<UIForm>& form = forms[static_cast<size_t>(i)];
        UIFormLogic* logic = form->Logic();
        if (!logic) {
            continue;
        }
        // Depth counts from 1 at the bottom, so the top one of three forms has depth 3.
        const int depth = i + 1;
        if (form->m_DepthInUIGroup != depth) {
            form->m_DepthInUIGroup = depth;
            logic->OnDepthChanged(group.Depth, depth);
        }
        // A paused form is also marked covered, even the top one of a paused group. Since pause is
        // not reset during the walk, the forms further down are paused too.
        if (pause) {
            if (!form->m_bCovered) {
                form->m_bCovered = true;
                logic->OnCover();
            }
            if (!form->m_bPaused) {
                form->m_bPaused = true;
                logic->OnPause();
            }
            continue;
        }
        if (form->m_bPaused) {
            form->m_bPaused = false;
            logic->OnResume();
        }
        // Set after this form's own pause check, so it affects just the forms below.
        if (form->m_bPauseCoveredUIForm) {
            pause = true;
        }
        if (cover) {
            if (!form->m_bCovered) {
                form->m_bCovered = true;
                logic->OnCover();
            }
        } else if (form->m_bCovered) {
            form->m_bCovered = false;
            logic->OnReveal();
        }
        cover = true;
    }
}

// Searches the groups one by one. The form is returned as a shared pointer, so it outlives its
// removal from the group; the group pointer refers into m_Groups. Both are null when the id is
// unknown.
std::pair<UIComponent::UIGroup*, std::shared_ptr<UIForm>> UIComponent::Find(int serialId) {
    for (auto& [name, group] : m_Groups) {
        for (const auto& form : group.Forms) {
            if (form->SerialId() == serialId) {
                return {&group, form};
            }
        }
    }
    return {nullptr, nullptr};
}

bool UIComponent::CloseUIForm(int serialId, std::any userData) {
    // A form still loading has no object or logic yet, so its request is simply dropped, without a
    // close event.
    if (m_Loading.erase(serialId) != 0) {
        return true;
    }
    auto [group, form] = Find(serialId);
    if (!form) {
        engine::Log::Warning("Can not find UI form '" + std::to_string(serialId) + "'.");
        return false;
    }
    Close(*group, form, false, std::move(userData), true);
    return true;
}

// Goes by the form's serial id, so the pointer must still refer to a living form; null gives
// false.
bool UIComponent::CloseUIForm(const UIForm* uiForm, std::any userData) {
    return uiForm && CloseUIForm(uiForm->SerialId(), std::move(userData));
}

// The form is taken by value on purpose: callers pass the last element of group.Forms, and a
// reference to it would dangle after the erase.
void UIComponent::Close(UIGroup& group, std::shared_ptr<UIForm> form, bool isShutdown, std::any userData,
                        bool fireEvent) {
    // Removed before OnClose runs, so a nested attempt to close the same form finds nothing and
    // cannot close it twice.
    std::erase(group.Forms, form);
    if (UIFormLogic* logic = form->Logic()) {
        logic->OnClose(isShutdown, userData);
        logic->m_UIForm = nullptr;
    }
    if (!isShutdown) {
        // Forms beneath may now be revealed or resumed. On shutdown this is skipped, because they
        // are about to close as well.
        Refresh(group);
    }
    if (engine::GameObject* object = form->Handle()) {
        engine::Object::Destroy(object);
    }
    if (fireEvent) {
        if (auto* events = Events()) {
            auto e = std::make_shared<CloseUIFormCompleteEventArgs>();
            e->SerialId = form->SerialId();
            e->UIFormAssetName = form->UIFormAssetName();
            e->UIGroupName = group.Name;
            e->UserData = std::move(userData);
            events->Fire(this, e);
        }
    }
}

void UIComponent::CloseAllLoadedUIForms(std::any userData) {
    for (auto& [name, group] : m_Groups) {
        // Closes from the top down. The list is tested again each time because callbacks may
        // change it, and the user data is copied for each form. Lower forms can be revealed or
        // resumed before their own turn comes.
        while (!group.Forms.empty()) {
            Close(group, group.Forms.back(), false, userData, true);
        }
    }
}

void UIComponent::CloseAllLoadingUIForms() {
    m_Loading.clear();
}

void UIComponent::RefocusUIForm(int serialId, std::any userData) {
    auto [group, form] = Find(serialId);
    if (!form) {
        engine::Log::Warning("Can not find UI form '" + std::to_string(serialId) + "'.");
        return;
    }
    // The local shared pointer keeps the form alive between the erase and the push that makes it
    // the topmost.
    std::erase(group->Forms, form);
    group->Forms.push_back(form);
    Refresh(*group);
    if (UIFormLogic* logic = form->Logic()) {
        // Called after Refresh, so the form has already been revealed, and resumed unless its
        // group is paused.
        logic->OnRefocus(userData);
    }
}

UIForm* UIComponent::GetUIForm(int serialId) const {
    // Find is not const but changes nothing, which makes the cast harmless. The returned pointer
    // does not own the form.
    return const_cast<UIComponent*>(this)->Find(serialId).second.get();
}

// With several forms of the same asset, the first group by name wins, and within it the lowest
// form.
UIForm* UIComponent::GetUIForm(const std::string& uiFormAssetName) const {
    std::vector<UIForm*> forms = GetUIForms(uiFormAssetName);
    return forms.empty() ? nullptr : forms.front();
}

std::vector<UIForm*> UIComponent::GetUIForms(const std::string& uiFormAssetName) const {
    std::vector<UIForm*> found;
    for (UIForm* form : GetAllLoadedUIForms()) {
        if (form->UIFormAssetName() == uiFormAssetName) {
            found.push_back(form);
        }
    }
    return found;
}

std::vector<UIForm*> UIComponent::GetAllLoadedUIForms() const {
    std::vector<UIForm*> forms;
    for (const auto& [name, group] : m_Groups) {
        for (const auto& form : group.Forms) {
            forms.push_back(form.get());
        }
    }
    return forms;
}

void UIComponent::FrameworkUpdate(float elapseSeconds, float realElapseSeconds) {
    // Holding shared pointers keeps each form valid for the whole loop, even if an update closes
    // it. Paused forms are skipped below, while covered ones that are not paused still update.
    std::vector<std::shared_ptr<UIForm>> forms;
    for (const auto& [name, group] : m_Groups) {
        forms.insert(forms.end(), group.Forms.begin(), group.Forms.end());
    }
    for (const auto& form : forms) {
        UIFormLogic* logic = form->Logic();
        // An update may close other forms.
        if (logic && logic->GetUIForm() == form.get() && !form->Paused()) {
            logic->OnUpdate(elapseSeconds, realElapseSeconds);
        }
    }
}

void UIComponent::Shutdown() {
    // Pending requests are dropped first, then each group closes its forms from the top with the
    // shutdown flag set and without close events.
    m_Loading.clear();
    for (auto& [name, group] : m_Groups) {
        while (!group.Forms.empty()) {
            Close(group, group.Forms.back(), true, {}, false);
        }
        // The group's root goes after its forms, so OnClose still runs with the root in place.
        if (group.Root) {
            engine::Object::Destroy(group.Root.Get());
        }
    }
    m_Groups.clear();
}

} // namespace rb::framework
