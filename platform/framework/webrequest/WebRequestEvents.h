#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Fired queued by the web request component when a request has ended.
struct WebRequestSuccessEventArgs : GameEventArgsWithUserData<110> {
    int SerialId = 0;
    std::string WebRequestUri;
    std::vector<std::uint8_t> WebResponseBytes;
};

struct WebRequestFailureEventArgs : GameEventArgsWithUserData<111> {
    int SerialId = 0;
    std::string WebRequestUri;
    std::string ErrorMessage;
};

} // namespace rb::framework
