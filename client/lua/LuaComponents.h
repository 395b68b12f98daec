#pragma once

namespace rb {

// Registers the Lua host component and procedure, and names the client objects a Lua-side debugger may open.
// Call once before loading scenes; calling again is harmless.
void RegisterLuaComponents();

} // namespace rb
