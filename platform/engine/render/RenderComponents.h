#pragma once

namespace rb::engine {

// Registers the authored render types (Camera, the renderers, ParticleSystem) with ComponentRegistry.
void RegisterRenderComponents();

} // namespace rb::engine
