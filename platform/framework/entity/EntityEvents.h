#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

class Entity;

// Fired queued by the entity component.
struct ShowEntitySuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 130;
    int Id() const override { return EventId; }
    std::shared_ptr<rb::framework::Entity> Entity;
    std::string EntityLogicType;
    float Duration = 0.0f;
    std::any UserData;
};

struct ShowEntityFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 131;
    int Id() const override { return EventId; }
    int EntityId = 0;
    std::string EntityLogicType;
    std::string EntityAssetName;
    std::string EntityGroupName;
    std::string ErrorMessage;
    std::any UserData;
};

struct HideEntityCompleteEventArgs : GameEventArgs {
    static constexpr int EventId = 132;
    int Id() const override { return EventId; }
    int EntityId = 0;
    std::string EntityAssetName;
    std::string EntityGroupName;
    std::any UserData;
};

} // namespace rb::framework
