#pragma once

#include <string>

namespace rb {

// One member or element of an inspected value, as a Lua-side debugger lists it.
struct LuaValueInfo {
    // The member's name, or "[" index or key "]" for an element of a container.
    std::string name;
    std::string valueType;
    std::string valueStr;
    // The value has members of its own, so the debugger can open it.
    bool isValue = false;
};

} // namespace rb
