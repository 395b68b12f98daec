#include "engine/ComponentRegistry.h"
#include "engine/ui/UIComponents.h"

namespace rb::engine {

// The engine's own authored component types.
void RegisterEngineComponents() {
    RegisterUIComponents();
}

} // namespace rb::engine
