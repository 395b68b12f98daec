/*
 * Drives one tween through its delay, start, loops and end. Advance adds time and splits it into
 * loops, ApplyLoopTime turns a loop position into eased progress, and derived classes apply that
 * to their target. Finish and Kill set their flag before calling back, so a nested Kill or
 * Complete does nothing. Callbacks may end the tween, so Advance checks IsActive again after them.
 */
#include "engine/tween/Tween.h"

#include "engine/World.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace rb::engine {

namespace {

// Summed frame steps land a hair short of a loop's end; this much counts as reaching it.
constexpr double kEpsilon = 1e-7;
// A huge step over a short looping tween runs this many loop ends at most, then skips ahead.
constexpr int kMaxLoopsPerStep = 1000;

} // namespace

Tween::Tween(double duration) : m_Duration(std::max(0.0, duration)), m_Ease(Tweens::DefaultEase()) {
    m_WorldTime = World::Get().ScaledTime;
}

Tween& Tween::SetEase(Ease ease) {
    m_Ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    m_Delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1, and 0 becomes 1.
    m_Loops = loops < 0 ? -1 : std::max(1, loops);
    m_LoopType = type;
    return *this;
}

Tween& Tween::SetTargetKey(const void* key) {
    m_Target = key;
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (ignore != m_bUnscaled) {
        m_bUnscaled = ignore;
        // The two clocks can differ, so the stored reading is retaken from the one now followed.
        m_WorldTime = ignore ? World::Get().UnscaledTime : World::Get().ScaledTime;
    }
    return *this;
}

Tween& Tween::OnStart(Callback callback) {
    m_OnStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(Callback callback) {
    m_OnUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(Callback callback) {
    m_OnStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    m_OnComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(Callback callback) {
    m_OnKill = std::move(callback);
    return *this;
}

Tween& Tween::LinkTo(std::weak_ptr<const void> life) {
    m_Life = std::move(life);
    m_bTracksLife = true;
    return *this;
}

bool Tween::TargetGone() const {
    // An empty weak_ptr also reports expired, so the flag tells "never linked" from "gone".
    return m_bTracksLife && m_Life.expired();
}

void Tween::ApplyLoopTime(double seconds, bool reversed) {
    float t = m_Duration > 0.0 ? static_cast<float>(seconds / m_Duration) : 1.0f;
    if (reversed) {
        // Mirrored before easing: a quarter into a return loop gives the ease at 0.75.
        t = 1.0f - t;
    }
    ApplyProgress(EaseValue(m_Ease, t));
}

void Tween::Kill(bool complete) {
    if (!IsActive()) {
        return;
    }
    if (complete) {
        Complete();
        return;
    }
    m_bKilled = true;
    if (m_OnKill) {
        // Calls a copy, so the callback may replace m_OnKill while it runs.
        auto callback = m_OnKill;
        callback();
    }
}

void Tween::Complete() {
    if (!IsActive() || TargetGone()) {
        return;
    }
    // A tween still in its delay has not read its start values, so it must begin before it can
    // jump to the end.
    if (!m_bStarted) {
        m_bStarted = true;
        Begin();
        if (m_OnStart) {
            m_OnStart();
        }
    }
    // With 2 yoyo loops the last index is 1, an odd one, so the jump lands back on the start
    // value.
    const int last = m_Loops < 0 ? m_Loop : m_Loops - 1;
    if (last != m_Loop) {
        RestartLoop();
        m_Loop = last;
    }
    ApplyLoopTime(m_Duration, m_LoopType == LoopType::Yoyo && last % 2 == 1);
    m_Loop = last + 1;
    Finish();
}

void Tween::Finish() {
    m_bComplete = true;
    if (m_OnComplete) {
        // The callback may make new tweens or kill this one's target; keep it alive meanwhile.
        auto self = shared_from_this();
        auto callback = m_OnComplete;
        callback();
    }
}

bool Tween::Advance(double delta) {
    if (!IsActive()) {
        return false;
    }
    if (TargetGone()) {
        // The animated object is gone: nothing left to drive or to tell.
        m_bKilled = true;
        return false;
    }
    if (m_bPaused) {
        return true;
    }
    m_Time += std::max(0.0, delta);
    const double local = m_Time - m_Delay;
    if (local < -kEpsilon) {
        return true;
    }
    // Callbacks below may drop the last outside reference. The tween must already be owned by a
    // shared_ptr.
    auto self = shared_from_this();
    if (!m_bStarted) {
        m_bStarted = true;
        Begin();
        if (m_OnStart) {
            m_OnStart();
        }
        if (!IsActive()) {
            return false;
        }
    }
    // Without a length the loop below could not progress, so all loops count as done at once.
    if (m_Duration <= 0.0) {
        ApplyLoopTime(0.0, false);
        m_Loop = std::max(1, m_Loops);
        Finish();
        return false;
    }
    // Each round ends one loop or stops inside it: with duration 1 and 3 loops, local 2.2 ends
    // loops 0 and 1, then applies 0.2 of loop 2.
    for (int round = 0;; ++round) {
        const bool reversed = m_LoopType == LoopType::Yoyo && m_Loop % 2 == 1;
        const double loopStart = m_Loop * m_Duration;
        if (local < loopStart + m_Duration - kEpsilon) {
            ApplyLoopTime(std::max(0.0, local - loopStart), reversed);
            break;
        }
        ApplyLoopTime(m_Duration, reversed);
        ++m_Loop;
        if (m_OnStepComplete) {
            m_OnStepComplete();
        }
        if (!IsActive()) {
            return false;
        }
        if (m_Loops >= 0 && m_Loop >= m_Loops) {
            Finish();
            return false;
        }
        RestartLoop();
        if (round >= kMaxLoopsPerStep) {
            // With duration 0.5 and local 1000 this jumps to loop 2000. A finite tween is held to
            // its last loop, so the next round can still finish it normally.
            m_Loop = static_cast<int>((local + kEpsilon) / m_Duration);
            if (m_Loops >= 0) {
                m_Loop = std::min(m_Loop, m_Loops - 1);
            }
        }
    }
    if (m_OnUpdate) {
        m_OnUpdate();
    }
    return IsActive();
}

void Tween::Rewind() {
    m_Time = 0.0;
    m_Loop = 0;
    m_bComplete = false;
    RestartLoop();
    // m_bStarted stays set, so Begin does not run again and the values read the first time are
    // reapplied.
    if (m_bStarted && !m_bKilled && !TargetGone()) {
        ApplyLoopTime(0.0, false);
    }
}

} // namespace rb::engine
