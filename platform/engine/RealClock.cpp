/*
 * Measures seconds since construction on a monotonic clock, unaffected by system time changes.
 */
#include "engine/RealClock.h"

namespace rb::engine {

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Origin).count();
}

} // namespace rb::engine
