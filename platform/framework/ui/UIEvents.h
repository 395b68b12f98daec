/*
 * Declares the payloads that announce how opening or closing a UI form ended, each bound to its
 * own event id through the template argument.
 */
#pragma once

#include <memory>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

class UIForm;

// Fired queued by the UI component.
struct OpenUIFormSuccessEventArgs : GameEventArgsWithUserData<140> {
    // The member has the same name as its type, so the type is written fully qualified.
    std::shared_ptr<rb::framework::UIForm> UIForm;
    float Duration = 0.0f;
};

struct OpenUIFormFailureEventArgs : GameEventArgsWithUserData<141> {
    int SerialId = 0;
    std::string UIFormAssetName;
    std::string UIGroupName;
    bool PauseCoveredUIForm = false;
    std::string ErrorMessage;
};

struct CloseUIFormCompleteEventArgs : GameEventArgsWithUserData<142> {
    int SerialId = 0;
    std::string UIFormAssetName;
    std::string UIGroupName;
};

} // namespace rb::framework
