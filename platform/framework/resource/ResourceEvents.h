/*
 * Carries the reports of UpdateResources. For one file the order is start, then either failure or
 * changed and success; the all-complete event follows only when no file failed.
 */
#pragma once

#include <string>

#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Reports of a resource update, fired queued by the resource component.
struct ResourceUpdateStartEventArgs : GameEventArgsOf<160> {
    std::string Name;
    std::string DownloadPath;
    std::string DownloadUri;
    int CurrentLength = 0;
    int ZipLength = 0;
    // ResourceComponent makes one attempt for each file and leaves the retry counts at zero.
    int RetryCount = 0;
};

struct ResourceUpdateChangedEventArgs : GameEventArgsOf<161> {
    std::string Name;
    std::string DownloadPath;
    std::string DownloadUri;
    int CurrentLength = 0;
    int ZipLength = 0;
};

struct ResourceUpdateSuccessEventArgs : GameEventArgsOf<162> {
    std::string Name;
    std::string DownloadPath;
    std::string DownloadUri;
    int Length = 0;
    int ZipLength = 0;
};

struct ResourceUpdateFailureEventArgs : GameEventArgsOf<163> {
    std::string Name;
    std::string DownloadUri;
    int RetryCount = 0;
    int TotalRetryCount = 0;
    std::string ErrorMessage;
};

struct ResourceUpdateAllCompleteEventArgs : GameEventArgsOf<164> {};

} // namespace rb::framework
