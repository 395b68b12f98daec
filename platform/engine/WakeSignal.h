#pragma once

#include <functional>

namespace rb::engine {

// Wakes the frame loop that sleeps until work is due. Anything that hands the main thread work outside the
// engine's own timers (a received frame, a finished web request, a queued event, a resource due next frame)
// notifies it, from any thread, so that work is picked up at once rather than at the next frame clock tick.
class WakeSignal {
public:
    // Any thread. Cheap when already pending: the forwarder runs once per wake-up.
    static void Notify();
    static bool IsPending();
    // Called as a frame begins: what was pending is about to be handled.
    static void Clear();
    // Sleeps at most `seconds` or until notified (at once when pending).
    static void Wait(double seconds);
    // A front-end that sleeps in its own event queue: `forward` (called on the notifying thread) wakes that
    // wait. Empty stops forwarding.
    static void SetForwarder(std::function<void()> forward);
};

} // namespace rb::engine
