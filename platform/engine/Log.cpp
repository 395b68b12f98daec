#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <map>

#include "engine/RepeatFilter.h"

namespace rb::engine {

namespace {

struct LogState {
    std::mutex Mutex;
    std::map<int, Log::Sink> Sinks;
    int NextHandle = 1;
    std::shared_ptr<spdlog::logger> Console = spdlog::stderr_color_mt("engine");
    // One per level: a peer that floods the client with frames it cannot read would otherwise print two lines a
    // frame without end.
    std::array<RepeatFilter, 3> ConsoleRepeats;
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
};

LogState& State() {
    // Built at first use, so logging works even while other globals are being constructed.
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::err;
}

} // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
namespace {

// Code points that reorder or mark text rather than being characters of it: an ARABIC LETTER MARK, the
// left-to-right and right-to-left marks, the embeddings and overrides, the isolates. In a terminal or an
// editor they make a line read other than it is.
bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

char32_t DecodeUtf8(std::string_view s, size_t n) {
    if (n == 1) {
        return static_cast<unsigned char>(s[0]);
    }
    char32_t c = static_cast<unsigned char>(s[0]) & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    }
    return c;
}

} // namespace

std::string Log::Printable(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        for (size_t k = 1; k < n; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 0;
            }
        }
        const char32_t code = n == 0 ? 0 : DecodeUtf8(text.substr(i), n);
        // An overlong form or a surrogate is not UTF-8: it could smuggle a control past the checks below.
        if ((n == 2 && code < 0x80) || (n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (n == 4 && (code < 0x10000 || code > 0x10FFFF))) {
            n = 0;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (n == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if ((code >= 0x80 && code <= 0x9F) || IsBidiControl(code)) {
            // C1 controls (a terminal takes U+009B as the start of a command) and bidi controls, by code point.
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(code >> shift) & 0xF];
            }
            i += n;
            continue;
        } else {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
    }
    if (i < text.size()) {
        out += "...";
    }
    return out;
}

void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    const std::string line(text);
    if (state.Console->should_log(ToSpd(level))) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - state.Started).count();
        state.ConsoleRepeats[static_cast<size_t>(level)].Offer(
            line, now, [&](const std::string& out) { state.Console->log(ToSpd(level), "{}", out); });
    }
    for (const auto& [handle, sink] : state.Sinks) {
        sink(level, line);
    }
}

int Log::AddSink(Sink sink) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    const int handle = state.NextHandle++;
    state.Sinks.emplace(handle, std::move(sink));
    return handle;
}

void Log::RemoveSink(int handle) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    // Waits for a Write in progress, so the sink is not running once this returns.
    state.Sinks.erase(handle);
}

void Log::SetConsoleLevel(LogLevel level) {
    auto& state = State();
    std::lock_guard lock(state.Mutex);
    state.Console->set_level(ToSpd(level));
}

LogCapture::LogCapture()
    : m_Handle(Log::AddSink([this](LogLevel level, const std::string& text) {
          std::lock_guard lock(m_Mutex);
          m_Lines.push_back({level, text});
      })) {}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_Handle);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(m_Mutex);
    return m_Lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> texts;
    for (const auto& line : m_Lines) {
        if (line.Level == level) {
            texts.push_back(line.Text);
        }
    }
    return texts;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    int count = 0;
    for (const auto& line : m_Lines) {
        count += line.Level == level && line.Text == text ? 1 : 0;
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Lines.clear();
}

} // namespace rb::engine
