#pragma once

#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Fired queued by the localisation component when a dictionary asset has been read.
struct LoadDictionarySuccessEventArgs : GameEventArgsWithUserData<150> {
    std::string DictionaryAssetName;
    float Duration = 0.0f;
};

struct LoadDictionaryFailureEventArgs : GameEventArgsWithUserData<151> {
    std::string DictionaryAssetName;
    std::string ErrorMessage;
};

} // namespace rb::framework
