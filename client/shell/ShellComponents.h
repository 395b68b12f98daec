#pragma once

namespace rb {

// Registers what the start-up scene and the framework configuration name: the entry and PreAsset
// components, the start-up procedures, the dictionary parse helper and the web request agent helper.
// Called once before scene 0 loads.
void RegisterShellComponents();

} // namespace rb
