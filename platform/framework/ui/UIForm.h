#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace rb::framework {

class UIFormLogic;

// One open UI form: its serial id, asset, group, place in the group, scene object and logic. The UI component
// owns the record; the scene object belongs to the engine.
class UIForm {
public:
    int SerialId() const { return m_SerialId; }
    const std::string& UIFormAssetName() const { return m_UIFormAssetName; }
    const std::string& UIGroupName() const { return m_UIGroupName; }
    // 1 is the bottom of the group; the top form has the group's form count.
    int DepthInUIGroup() const { return m_DepthInUIGroup; }
    bool PauseCoveredUIForm() const { return m_bPauseCoveredUIForm; }
    bool Paused() const { return m_bPaused; }
    bool Covered() const { return m_bCovered; }
    engine::GameObject* Handle() const { return m_Handle.Get(); }
    UIFormLogic* Logic() const { return m_Logic.Get(); }

private:
    friend class UIComponent;
    int m_SerialId = 0;
    std::string m_UIFormAssetName;
    std::string m_UIGroupName;
    int m_DepthInUIGroup = 0;
    bool m_bPauseCoveredUIForm = false;
    bool m_bPaused = true;
    bool m_bCovered = true;
    engine::Ref<engine::GameObject> m_Handle;
    engine::Ref<UIFormLogic> m_Logic;
};

} // namespace rb::framework
