#pragma once

#include "engine/Clock.h"

namespace rb::engine {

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
