#include "shell/CrashReporter.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#endif

#include "engine/Application.h"
#include "engine/Log.h"

namespace rb {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Kept in plain buffers: the signal handler may not allocate.
char g_Folder[1024] = {};
char g_AppId[16] = {};
bool g_DebugLog = false;
bool g_Installed = false;
// Shared by OnSignal and OnTerminate and never cleared, so the abort that ends a terminate does
// not add a second report.
std::atomic<bool> g_Reported{false};
// Entry i keeps the action kSignals[i] had before Init, so both arrays must keep the same length
// and order.
struct sigaction g_Previous[kSignalCount];
std::terminate_handler g_PreviousTerminate = nullptr;
std::string g_AppIdText;

// write may accept only part of the text, so the loop moves on by the accepted count. An error or
// a zero count ends it, leaving the report shorter.
void Put(int fd, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Decimal digits without the C library's formatting, for the signal path.
void AppendNumber(char* text, unsigned long long value) {
    char digits[24];
    int at = sizeof(digits) - 1;
    digits[at] = '\0';
    // Fills the buffer from its end, since the lowest digit comes first: 407 stores 7, 0, 4 at
    // indexes 22, 21, 20 and the text starts at 20. Testing after the first pass makes zero come
    // out as "0".
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && at > 0);
    // Appends, so text must already be terminated and have room for up to 20 digits more.
    std::strcat(text, digits + at);
}

void PutNumber(int fd, unsigned long long value) {
    char text[24] = {};
    AppendNumber(text, value);
    Put(fd, text);
}

// Tells apart reports that one process writes within the same second.
std::atomic<unsigned> g_Sequence{0};

// Writes the report with async-signal-safe calls only; `path` (room for 1100) receives its name.
bool WriteRaw(const char* reason, char* path) {
    const unsigned long long now = static_cast<unsigned long long>(::time(nullptr));
    path[0] = '\0';
    std::strcat(path, g_Folder);
    std::strcat(path, "/crash-");
    AppendNumber(path, now);
    std::strcat(path, "-");
    AppendNumber(path, static_cast<unsigned long long>(::getpid()));
    std::strcat(path, "-");
    AppendNumber(path, g_Sequence++);
    std::strcat(path, ".txt");

    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    Put(fd, "Ringboard crash report\nApplication id: ");
    Put(fd, g_AppId[0] != '\0' ? g_AppId : "(not configured)");
    Put(fd, "\nReason: ");
    Put(fd, reason);
    Put(fd, "\nTime (seconds since 1970): ");
    PutNumber(fd, now);
    Put(fd, "\nBacktrace:\n");
#ifdef __EMSCRIPTEN__
    // The browser has no backtrace to read from C; its console shows the trap's own.
    Put(fd, "(none in the browser)\n");
#else
    void* frames[64];
    int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
#endif
    ::close(fd);
    return true;
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "fatal signal SIGSEGV (invalid memory access)";
    case SIGABRT:
        return "fatal signal SIGABRT (abort)";
    case SIGFPE:
        return "fatal signal SIGFPE (arithmetic error)";
    case SIGILL:
        return "fatal signal SIGILL (illegal instruction)";
    case SIGBUS:
        return "fatal signal SIGBUS (bus error)";
    default:
        return "fatal signal";
    }
}

// The signal stays blocked while its handler runs, so the raise at the end is delivered only after
// this returns, by which time the previous action is back in place.
void OnSignal(int signal) {
    if (!g_Reported.exchange(true)) {
        char path[1100];
        WriteRaw(SignalName(signal), path);
    }
    // Hand the signal on to whoever had it before, so the process still dies the way it would have.
    for (size_t i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal) {
            ::sigaction(signal, &g_Previous[i], nullptr);
        }
    }
    ::raise(signal);
}

void OnTerminate() {
    if (!g_Reported.exchange(true)) {
        std::string reason = "uncaught exception";
        // Rethrowing is the way to reach the exception's message, as an exception_ptr does not
        // show its type.
        if (std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                reason += ": ";
                reason += e.what();
            } catch (...) {
                reason += " of a type not derived from std::exception";
            }
        } else {
            reason = "terminate called without an exception";
        }
        char path[1100];
        WriteRaw(reason.c_str(), path);
    }
    // A terminate handler is expected not to return; the abort below covers one that does.
    if (g_PreviousTerminate != nullptr) {
        g_PreviousTerminate();
    }
    std::abort();
}

} // namespace

bool CrashReporter::IsValidAppId(const std::string& appId) {
    if (appId.size() != 10) {
        return false;
    }
    for (char c : appId) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

void CrashReporter::Init(const std::string& appId, bool debugLog, bool captureUncaughtExceptions) {
    g_DebugLog = debugLog;
    g_AppIdText.clear();
    g_AppId[0] = '\0';
    if (IsValidAppId(appId)) {
        g_AppIdText = appId;
        std::strncpy(g_AppId, appId.c_str(), sizeof(g_AppId) - 1);
    } else if (!appId.empty()) {
        engine::Log::Warning("crash reporter: application id is not 10 hexadecimal characters; left out of reports");
    }
    const std::string folder = engine::Application::PersistentDataPath();
    std::memset(g_Folder, 0, sizeof(g_Folder));
    std::strncpy(g_Folder, folder.c_str(), sizeof(g_Folder) - 1);
    if (g_Installed) {
        return;
    }
    g_Installed = true;
#ifndef __EMSCRIPTEN__
    // The first backtrace loads the unwinder; doing it now keeps that allocation out of the signal path.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
#endif
    for (size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &g_Previous[i]);
    }
    if (captureUncaughtExceptions) {
        g_PreviousTerminate = std::set_terminate(&OnTerminate);
    }
    if (g_DebugLog) {
        engine::Log::Info("crash reporter installed; reports go to " + folder);
    }
}

bool CrashReporter::IsInstalled() {
    return g_Installed;
}

const std::string& CrashReporter::AppId() {
    return g_AppIdText;
}

std::string CrashReporter::WriteReport(const std::string& reason) {
    // Lets a report be written before Init has set the folder.
    if (g_Folder[0] == '\0') {
        const std::string folder = engine::Application::PersistentDataPath();
        std::strncpy(g_Folder, folder.c_str(), sizeof(g_Folder) - 1);
    }
    char path[1100];
    // Leaves g_Reported alone, so a report asked for here does not use up the one for a real
    // crash.
    if (!WriteRaw(reason.c_str(), path)) {
        engine::Log::Error(std::string("crash reporter: cannot write ") + path);
        return {};
    }
    if (g_DebugLog) {
        engine::Log::Info(std::string("crash report written to ") + path);
    }
    return path;
}

} // namespace rb
