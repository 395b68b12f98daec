#include "engine/Clock.h"

#include <algorithm>

namespace rb::engine {

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Origin).count();
}

void ManualClock::BeginFrame(double maxAdvance) {
    // The last frame of RunFor is shortened so that time lands exactly on the requested span.
    m_Now += maxAdvance > 0.0 ? std::min(m_Step, maxAdvance) : m_Step;
}

} // namespace rb::engine
