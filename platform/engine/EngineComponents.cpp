#include "engine/ComponentRegistry.h"

namespace rb::engine {

// The engine's own authored component types.
void RegisterEngineComponents() {}

} // namespace rb::engine
