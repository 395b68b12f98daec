#include "engine/ManualClock.h"

#include <algorithm>

namespace rb::engine {

void ManualClock::BeginFrame(double maxAdvance) {
    // The last frame of RunFor is shortened so that time lands exactly on the requested span.
    m_Now += maxAdvance > 0.0 ? std::min(m_Step, maxAdvance) : m_Step;
}

} // namespace rb::engine
