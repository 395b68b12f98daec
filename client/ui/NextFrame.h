#pragma once

#include <functional>

namespace rb::engine {
class Behaviour;
} // namespace rb::engine

namespace rb {

// Runs `call` in the frame after this one, unless `owner` is destroyed first. The engine runs next-frame calls
// queued from Start later in the same frame (Start comes first in a frame); this waits for a new frame in
// every case, which is what "one frame after start" needs (the layout has run once by then).
void RunInNextFrame(engine::Behaviour& owner, std::function<void()> call);

} // namespace rb
