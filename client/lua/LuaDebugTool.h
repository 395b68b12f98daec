#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lua/DebugValue.h"
#include "lua/LuaValueInfo.h"

struct lua_State;

namespace rb {

// Lets a Lua-side debugger look inside client objects: the members or elements of a value, one record each.
class LuaDebugTool {
public:
    // Named as the Lua side calls them.
    static std::vector<LuaValueInfo> getUserDataInfo(const DebugValue& obj); // NOLINT(readability-identifier-naming)
    // False for the simple types and for enumerations: nothing inside them to open.
    static bool checkIsValue(const std::string& valueType, // NOLINT(readability-identifier-naming)
                             bool isEnumeration = false);

    // The client objects a script can name, each described afresh when asked.
    using Root = std::function<DebugValue()>;
    static void RegisterRoot(const std::string& name, Root describe);
    static void ClearRoots();
    // Puts the table LuaDebugTool in the environment: getUserDataInfo(rootName) returns a list of
    // {name, valueType, valueStr, isValue} (empty for an unknown name); checkIsValue(typeName).
    static void OpenLibrary(lua_State* state);
};

} // namespace rb
