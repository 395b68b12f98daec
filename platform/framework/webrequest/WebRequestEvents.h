#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Fired queued by the web request component when a request has ended.
struct WebRequestSuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 110;
    int Id() const override { return EventId; }
    int SerialId = 0;
    std::string WebRequestUri;
    std::vector<std::uint8_t> WebResponseBytes;
    std::any UserData;
};

struct WebRequestFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 111;
    int Id() const override { return EventId; }
    int SerialId = 0;
    std::string WebRequestUri;
    std::string ErrorMessage;
    std::any UserData;
};

} // namespace rb::framework
