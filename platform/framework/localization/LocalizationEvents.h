#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Fired queued by the localisation component when a dictionary asset has been read.
struct LoadDictionarySuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 150;
    int Id() const override { return EventId; }
    std::string DictionaryAssetName;
    float Duration = 0.0f;
    std::any UserData;
};

struct LoadDictionaryFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 151;
    int Id() const override { return EventId; }
    std::string DictionaryAssetName;
    std::string ErrorMessage;
    std::any UserData;
};

} // namespace rb::framework
