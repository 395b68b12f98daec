#pragma once

namespace rb {

// Registers the login's procedures and panel, makes the login the configuration's successor, and lets a
// restart drop the player data. Call once before loading scenes; calling again is harmless.
void RegisterLoginComponents();

} // namespace rb
