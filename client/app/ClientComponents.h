#pragma once

namespace rb {

// Registers every component type a shipped scene or template may name: the framework's and each client
// subsystem's. Call once before loading scenes; calling again is harmless.
void RegisterClientComponents();

} // namespace rb
