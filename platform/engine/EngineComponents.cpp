#include "engine/ComponentRegistry.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIComponents.h"

namespace rb::engine {

// The engine's own authored component types.
void RegisterEngineComponents() {
    RegisterFxComponents();
    RegisterUIComponents();
}

} // namespace rb::engine
