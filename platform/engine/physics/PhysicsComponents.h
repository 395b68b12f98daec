#pragma once

namespace rb::engine {

// Registers the authored physics type (BoxCollider) with ComponentRegistry.
void RegisterPhysicsComponents();

} // namespace rb::engine
