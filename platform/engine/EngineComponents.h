#pragma once

namespace rb::engine {

// Registers the engine's own authored component types; ComponentRegistry does so before its first use.
void RegisterEngineComponents();

} // namespace rb::engine
