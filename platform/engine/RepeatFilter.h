#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace rb::engine {

// Keeps a flood of one line from costing a line each (a log's output, the client's play log): of identical lines within
// a window the first few are written (play sped up repeats a line a few times a second), the rest are counted, and once
// the window has closed the count is written as one line of its own ("repeated 523 more times within 1 s: recv
// HeartBeat (10003) on main").
class RepeatFilter {
public:
    using Emit = std::function<void(const std::string& line)>;

    static constexpr double WindowSeconds = 1.0;
    // Identical lines a window writes before it counts them.
    static constexpr int Burst = 10;
    // Lines whose window is open at once; beyond them a line is written without being watched, so a flood of
    // lines that all differ costs no memory here.
    static constexpr std::size_t MaxWatched = 256;

    // Writes the counts of the windows closed by `now`, then `text` unless it repeats a line of an open window.
    void Offer(const std::string& text, double now, const Emit& emit);
    // Writes the counts of the windows closed by `now` (all of them when `now` is negative).
    void Flush(double now, const Emit& emit);

    static std::string CountLine(int count, const std::string& text);

private:
    struct Watched {
        double Since = 0.0;
        int Written = 1;
        int Repeats = 0;
    };
    std::unordered_map<std::string, Watched> m_Watched;
    // Texts in the order their windows opened, which is the order they close in.
    std::deque<std::string> m_Order;
};

} // namespace rb::engine
