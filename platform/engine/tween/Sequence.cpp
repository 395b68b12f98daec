#include "engine/tween/Sequence.h"

#include "engine/Log.h"

#include <algorithm>

namespace rb::engine {

namespace {

constexpr double kEpsilon = 1e-7;

// Where an item's own timeline ends, counted from its start in the sequence.
double Span(const Tween& tween) {
    const int loops = tween.Loops() < 0 ? 1 : tween.Loops();
    return tween.Delay() + static_cast<double>(tween.Duration()) * loops;
}

} // namespace

Sequence::Sequence() : Tween(0.0) {
    SetEase(Ease::Linear);
}

Sequence& Sequence::Add(double at, std::shared_ptr<Tween> tween, Callback call) {
    at = std::max(0.0, at);
    if (tween != nullptr && (tween.get() == this || tween->m_bNested)) {
        // Two drivers would fight over it, and a sequence inside itself never ends.
        Log::Error("Sequence: a tween can belong to one sequence only, and not to itself");
        return *this;
    }
    if (tween != nullptr) {
        // From now on only this sequence moves it, from its own start.
        tween->m_bNested = true;
        tween->m_Time = 0.0;
        m_Duration = std::max(m_Duration, at + Span(*tween));
    } else {
        m_Duration = std::max(m_Duration, at);
    }
    // Kept in time order; items at the same time run in the order they were added.
    auto it = std::upper_bound(m_Items.begin(), m_Items.end(), at, [](double t, const Item& i) { return t < i.At; });
    m_Items.insert(it, Item{at, std::move(tween), std::move(call)});
    return *this;
}

Sequence& Sequence::Append(Tween& tween) {
    m_LastStart = m_Duration;
    return Add(m_Duration, tween.Share(), nullptr);
}

Sequence& Sequence::Join(Tween& tween) {
    return Add(m_LastStart, tween.Share(), nullptr);
}

Sequence& Sequence::Insert(float at, Tween& tween) {
    return Add(at, tween.Share(), nullptr);
}

Sequence& Sequence::AppendInterval(float seconds) {
    m_Duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
    return Add(m_Duration, nullptr, std::move(callback));
}

Sequence& Sequence::InsertCallback(float at, Callback callback) {
    return Add(at, nullptr, std::move(callback));
}

void Sequence::ApplyLoopTime(double seconds, bool reversed) {
    // Sequences always run forwards; a yoyo sequence restarts instead.
    (void)reversed;
    // Items may append to this sequence while it runs; index afresh each time.
    for (std::size_t i = 0; i < m_Items.size() && IsActive(); ++i) {
        if (m_Items[i].bDone) {
            continue;
        }
        const double at = m_Items[i].At;
        if (at > seconds + kEpsilon) {
            break;
        }
        if (m_Items[i].Nested == nullptr) {
            m_Items[i].bDone = true;
            auto call = m_Items[i].Call;
            if (call) {
                call();
            }
            continue;
        }
        auto tween = m_Items[i].Nested;
        if (!tween->Advance(seconds - at - tween->m_Time)) {
            m_Items[i].bDone = true;
        }
    }
}

void Sequence::RestartLoop() {
    // Latest first, so the earliest item's start values are what stays on shared targets.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) {
        it->bDone = false;
        if (it->Nested != nullptr) {
            it->Nested->Rewind();
        }
    }
}

} // namespace rb::engine
