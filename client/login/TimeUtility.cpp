#include "login/TimeUtility.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace rb {

namespace {

std::function<std::int64_t()>& Clock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

} // namespace

std::int64_t TimeUtility::UnixTimestamp() {
    if (Clock()) {
        return Clock()();
    }
    // The system clock counts from 1970-01-01 00:00 UTC.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t TimeUtility::DeltaTime(const std::string& unixTimestamp) {
    std::int64_t stamp = 0;
    const char* begin = unixTimestamp.data();
    const char* end = begin + unixTimestamp.size();
    const auto [at, error] = std::from_chars(begin, end, stamp);
    if (unixTimestamp.empty() || error != std::errc{} || at != end) {
        return -1;
    }
    std::int64_t delta = 0;
    // The text comes from the settings file: a stamp near the range's end must not overflow the difference.
    if (__builtin_sub_overflow(UnixTimestamp(), stamp, &delta)) {
        return stamp < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return delta;
}

void TimeUtility::SetClock(std::function<std::int64_t()> clock) {
    Clock() = std::move(clock);
}

} // namespace rb
