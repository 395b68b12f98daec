#pragma once

namespace rb {

// Registers the development aids scenes may carry: the AOI view, the cloud controls, the camera lean and the
// way back to the start-up scene. Call once before loading scenes; calling again is harmless.
void RegisterDiagComponents();

} // namespace rb
