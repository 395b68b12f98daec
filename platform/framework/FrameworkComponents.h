#pragma once

namespace rb::framework {

// Registers every framework component type with the engine's component registry, under its class name
// ("BaseComponent", "EventComponent", ...), with its configuration fields, so the start-up .stage can carry
// them. Call once before loading scenes; calling again is harmless.
void RegisterFrameworkComponents();

} // namespace rb::framework
