#pragma once

namespace rb {

// Registers the advertising link the game scene carries. Call once before loading scenes; calling again is
// harmless.
void RegisterAdsComponents();

} // namespace rb
