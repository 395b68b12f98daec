#pragma once

namespace rb {

// Registers the world's scene components that scenes and templates name: the pawn's animation and
// frame-event components, the camera follower and shake, and the effects. Called once before scene 0 loads.
void RegisterWorldComponents();

} // namespace rb
