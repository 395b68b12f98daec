#pragma once

namespace rb {

// Registers the board's scene components with the engine, so the game scene's board and markers load. Call
// once before loading scenes; calling again is harmless.
void RegisterBoardComponents();

} // namespace rb
