#pragma once

namespace rb::engine {

// The tweens', GUI's, input's and audio's part of the frame loop: one hook after LateUpdate (the GUI pass,
// then the tweens: the frame's timers-and-tweens step) and one reset listener that clears their state. Hooks go with
// Engine::Reset, so each user calls Ensure before relying on the hook; it is cheap.
class FxPhase {
public:
    static void Ensure();
};

} // namespace rb::engine
