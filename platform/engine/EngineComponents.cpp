#include "engine/ComponentRegistry.h"
#include "engine/render/FxComponents.h"

namespace rb::engine {

// The engine's own authored component types.
void RegisterEngineComponents() {
    RegisterFxComponents();
}

} // namespace rb::engine
