/*
 * Payloads for the entity component's show and hide results, told apart by the event id in each
 * base's template argument.
 */
#pragma once

#include <memory>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

class Entity;

// Fired queued by the entity component.
struct ShowEntitySuccessEventArgs : GameEventArgsWithUserData<130> {
    // Qualified because the member reuses the class's name within this struct. Sharing ownership
    // keeps the record alive until the queued event is delivered.
    std::shared_ptr<rb::framework::Entity> Entity;
    std::string EntityLogicType;
    float Duration = 0.0f;
};

struct ShowEntityFailureEventArgs : GameEventArgsWithUserData<131> {
    int EntityId = 0;
    std::string EntityLogicType;
    std::string EntityAssetName;
    std::string EntityGroupName;
    std::string ErrorMessage;
};

struct HideEntityCompleteEventArgs : GameEventArgsWithUserData<132> {
    int EntityId = 0;
    std::string EntityAssetName;
    std::string EntityGroupName;
};

} // namespace rb::framework
