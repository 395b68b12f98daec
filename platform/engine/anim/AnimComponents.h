#pragma once

namespace rb::engine {

// Registers the authored animation type (Animator) with ComponentRegistry.
void RegisterAnimComponents();

} // namespace rb::engine
