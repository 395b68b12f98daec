#pragma once

namespace rb {

// Registers the shared UI types the scenes and templates name (message box service, box, red alert strip,
// drag panel, grid auto-sizers, loop scroll, form base, group helper, template instance) with the engine's component
// registry. Call once before loading scenes; calling again is harmless.
void RegisterGameUIComponents();

} // namespace rb
