#pragma once

namespace rb::engine {

// Registers the UI toolkit's authored component types with the component registry.
void RegisterUIComponents();

} // namespace rb::engine
