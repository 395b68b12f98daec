#pragma once

namespace rb {

// Registers the HUD's types (main HUD, casino, rolling die, pawn overhead display) with the engine's component
// registry; the shared UI registration calls it.
void RegisterHudComponents();

} // namespace rb
