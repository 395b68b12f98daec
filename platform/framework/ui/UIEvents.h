#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

class UIForm;

// Fired queued by the UI component.
struct OpenUIFormSuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 140;
    int Id() const override { return EventId; }
    std::shared_ptr<rb::framework::UIForm> UIForm;
    float Duration = 0.0f;
    std::any UserData;
};

struct OpenUIFormFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 141;
    int Id() const override { return EventId; }
    int SerialId = 0;
    std::string UIFormAssetName;
    std::string UIGroupName;
    bool PauseCoveredUIForm = false;
    std::string ErrorMessage;
    std::any UserData;
};

struct CloseUIFormCompleteEventArgs : GameEventArgs {
    static constexpr int EventId = 142;
    int Id() const override { return EventId; }
    int SerialId = 0;
    std::string UIFormAssetName;
    std::string UIGroupName;
    std::any UserData;
};

} // namespace rb::framework
