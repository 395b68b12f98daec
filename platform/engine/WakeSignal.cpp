/*
 * Keeps one process-wide pending flag, with a condition variable, under a mutex. Notify raises the
 * flag, wakes sleepers in Wait and runs the forwarder; after Clear lowers it, the next Notify does
 * so again.
 */
#include "engine/WakeSignal.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rb::engine {

namespace {

struct State {
    std::mutex Mutex;
    std::condition_variable Woken;
    bool bPending = false;
    std::function<void()> Forward;
};

State& Get() {
    static State state;
    return state;
}

} // namespace

void WakeSignal::Notify() {
    State& state = Get();
    std::function<void()> forward;
    {
        std::lock_guard lock(state.Mutex);
        if (state.bPending) {
            return;
        }
        state.bPending = true;
        // Copied under the lock but called after its release, so a forwarder may call back into
        // WakeSignal without deadlock.
        forward = state.Forward;
    }
    state.Woken.notify_all();
    if (forward) {
        forward();
    }
}

bool WakeSignal::IsPending() {
    State& state = Get();
    std::lock_guard lock(state.Mutex);
    return state.bPending;
}

void WakeSignal::Clear() {
    State& state = Get();
    std::lock_guard lock(state.Mutex);
    state.bPending = false;
}

void WakeSignal::Wait(double seconds) {
    State& state = Get();
    std::unique_lock lock(state.Mutex);
    if (seconds > 0.0) {
        // The predicate catches a Notify that came before the wait and ignores spurious wake-ups.
        state.Woken.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state.bPending; });
    }
}

void WakeSignal::SetForwarder(std::function<void()> forward) {
    State& state = Get();
    std::lock_guard lock(state.Mutex);
    state.Forward = std::move(forward);
}

} // namespace rb::engine
