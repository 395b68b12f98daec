#pragma once

#include "engine/Clock.h"

#include <chrono>

namespace rb::engine {

// Steady wall-clock time from the clock's creation.
class RealClock final : public Clock {
public:
    double Now() const override;

private:
    std::chrono::steady_clock::time_point m_Origin = std::chrono::steady_clock::now();
};

} // namespace rb::engine
