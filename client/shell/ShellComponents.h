#pragma once

namespace rb {

// Registers what the start-up scene and the framework configuration name: the entry and PreAsset
// components, the start-up procedures, the dictionary parse helper and the web request agent helper; and
// gives the resource component the engine's reader of scene and template files. Called once before scene 0
// loads.
void RegisterShellComponents();

} // namespace rb
