#pragma once

namespace rb::engine {

// Registers the authored render, audio, animation and physics types (Camera, PrimitiveRenderer, Animator,
// ParticleSystem, AudioSource, ...) with ComponentRegistry.
void RegisterFxComponents();

} // namespace rb::engine
