#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rb::engine {

enum class LogLevel { Info, Warning, Error };

// The engine log: three levels on spdlog. Lines may come from any thread (the network receive path logs
// decode errors), so sinks are called under a lock.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Extra receivers of every line (a test capture, the play log file); the handle removes it again.
    static int AddSink(Sink sink);
    static void RemoveSink(int handle);

    // Lines below this level are not printed to the console; sinks still receive them. The console prints a few
    // of identical lines a second and then counts them (RepeatFilter); sinks receive every one.
    static void SetConsoleLevel(LogLevel level);

    // Text from a peer or a file made safe inside one line: C0 control bytes, DEL and bytes that are not UTF-8
    // become \xNN, C1 controls (U+0080 to U+009F) and bidi controls (U+061C, U+200E, U+200F, U+202A to
    // U+202E, U+2066 to U+2069) \uNNNN, and a backslash \\; every other UTF-8 character stays. Longer text
    // is cut at maxBytes ("...").
    static std::string Printable(std::string_view text, size_t maxBytes = 256);
};

// Records every log line while it lives, so tests can assert exact texts.
class LogCapture {
public:
    struct Line {
        LogLevel Level;
        std::string Text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    int Count(LogLevel level, std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<Line> m_Lines;
    int m_Handle;
};

} // namespace rb::engine
