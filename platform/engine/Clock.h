#pragma once

namespace rb::engine {

// The time source of the frame loop: the real clock in the application, a manual one in tests.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed origin of this clock.
    virtual double Now() const = 0;
    // Called as a frame begins; `maxAdvance` (> 0) is how far the caller wants time to move at most.
    virtual void BeginFrame(double maxAdvance) { (void)maxAdvance; }
    virtual bool IsManual() const { return false; }
};

} // namespace rb::engine
