#pragma once

#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Reports of a resource update, fired queued by the resource component.
struct ResourceUpdateStartEventArgs : GameEventArgs {
    static constexpr int EventId = 160;
    int Id() const override { return EventId; }
    std::string Name;
    std::string DownloadPath;
    std::string DownloadUri;
    int CurrentLength = 0;
    int ZipLength = 0;
    int RetryCount = 0;
};

struct ResourceUpdateChangedEventArgs : GameEventArgs {
    static constexpr int EventId = 161;
    int Id() const override { return EventId; }
    std::string Name;
    std::string DownloadPath;
    std::string DownloadUri;
    int CurrentLength = 0;
    int ZipLength = 0;
};

struct ResourceUpdateSuccessEventArgs : GameEventArgs {
    static constexpr int EventId = 162;
    int Id() const override { return EventId; }
    std::string Name;
    std::string DownloadPath;
    std::string DownloadUri;
    int Length = 0;
    int ZipLength = 0;
};

struct ResourceUpdateFailureEventArgs : GameEventArgs {
    static constexpr int EventId = 163;
    int Id() const override { return EventId; }
    std::string Name;
    std::string DownloadUri;
    int RetryCount = 0;
    int TotalRetryCount = 0;
    std::string ErrorMessage;
};

struct ResourceUpdateAllCompleteEventArgs : GameEventArgs {
    static constexpr int EventId = 164;
    int Id() const override { return EventId; }
};

} // namespace rb::framework
