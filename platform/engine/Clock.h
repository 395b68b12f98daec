#pragma once

#include <chrono>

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

class RealClock final : public Clock {
public:
    double Now() const override;

private:
    std::chrono::steady_clock::time_point m_Origin = std::chrono::steady_clock::now();
};

// Moves only when told: by `Step()` seconds at each frame, or by Advance between frames. A step of 0 keeps
// time still while frames run (tests waiting on real sockets without moving game time).
class ManualClock final : public Clock {
public:
    explicit ManualClock(double step = 1.0 / 60.0) : m_Step(step) {}

    double Now() const override { return m_Now; }
    void BeginFrame(double maxAdvance) override;
    bool IsManual() const override { return true; }

    double Step() const { return m_Step; }
    void SetStep(double step) { m_Step = step; }
    void Advance(double seconds) { m_Now += seconds; }

private:
    double m_Now = 0.0;
    double m_Step;
};

} // namespace rb::engine
