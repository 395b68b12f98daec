#pragma once

#include <string>

namespace rb {

// Writes a crash report into the data folder when the client dies of a fatal signal or an uncaught
// exception: the application id, the reason, the time and a backtrace. One report per crash; the previous
// handlers (the default action, or a sanitizer's) still run afterwards.
class CrashReporter {
public:
    // The deployment setting naming the crash-reporting application id (10 hexadecimal characters).
    static constexpr const char* AppIdSetting = "CrashReporterAppId";

    // Safe to call again (a restart re-creates the entry object): the first call installs the handlers,
    // later ones only update the id and the data folder. An id that is not 10 hexadecimal characters is
    // logged and left out of reports.
    static void Init(const std::string& appId, bool debugLog, bool captureUncaughtExceptions);
    static bool IsInstalled();
    static const std::string& AppId();
    static bool IsValidAppId(const std::string& appId);

    // The report for `reason` written at once; answers its path, empty when it could not be written.
    static std::string WriteReport(const std::string& reason);
};

} // namespace rb
