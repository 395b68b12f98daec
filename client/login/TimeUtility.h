#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rb {

// Wall-clock milliseconds since 1970-01-01 00:00 UTC (TimeSpanStartTime).
class TimeUtility {
public:
    static std::int64_t UnixTimestamp();
    // Now minus the timestamp in the text, in milliseconds; -1 when the text is not a decimal integer.
    static std::int64_t DeltaTime(const std::string& unixTimestamp);

    // Replaces the system clock (tests); an empty function restores it.
    static void SetClock(std::function<std::int64_t()> clock);
};

} // namespace rb
