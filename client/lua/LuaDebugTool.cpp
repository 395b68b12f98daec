/*
 * Turns named client objects into flat records for Lua. A script calls getUserDataInfo with a root
 * name; the name is looked up in one process-wide map, its function builds a DebugValue, and that
 * value's direct members become a Lua list. Only one level is listed: a nested value shows as a
 * single record with its type and text. The map is shared by all environments, so roots may be
 * registered before or after OpenLibrary.
 */
#include "lua/LuaDebugTool.h"

#include <map>
#include <set>

#include <lua.hpp>

namespace rb {

namespace {

// A local static is built on first use, so a root can be registered even during static
// initialization.
std::map<std::string, LuaDebugTool::Root>& Roots() {
    static std::map<std::string, LuaDebugTool::Root> roots;
    return roots;
}

LuaValueInfo Record(std::string name, const DebugValue& value) {
    // Null is answered apart: it has no type name for checkIsValue to judge, and there is nothing
    // in it to open.
    if (value.shape == DebugValue::Shape::Null) {
        return LuaValueInfo{std::move(name), " ", "Null", false};
    }
    return LuaValueInfo{std::move(name), value.typeName, value.text,
                        LuaDebugTool::checkIsValue(value.typeName, value.shape == DebugValue::Shape::Enum)};
}

int GetUserDataInfo(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    std::vector<LuaValueInfo> records;
    auto root = Roots().find(name);
    if (root != Roots().end()) {
        records = LuaDebugTool::getUserDataInfo(root->second());
    }
    lua_createtable(state, static_cast<int>(records.size()), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        lua_createtable(state, 0, 4);
        lua_pushstring(state, records[i].name.c_str());
        lua_setfield(state, -2, "name");
        lua_pushstring(state, records[i].valueType.c_str());
        lua_setfield(state, -2, "valueType");
        lua_pushstring(state, records[i].valueStr.c_str());
        lua_setfield(state, -2, "valueStr");
        lua_pushboolean(state, records[i].isValue);
        lua_setfield(state, -2, "isValue");
        // Lua lists count from 1, so records[0] goes to index 1; the call pops the record and
        // leaves the list on top.
        lua_rawseti(state, -2, static_cast<lua_Integer>(i) + 1);
    }
    return 1;
}

int CheckIsValue(lua_State* state) {
    lua_pushboolean(state, LuaDebugTool::checkIsValue(luaL_checkstring(state, 1)));
    return 1;
}

} // namespace

std::vector<LuaValueInfo> LuaDebugTool::getUserDataInfo(const DebugValue& obj) {
    std::vector<LuaValueInfo> records;
    switch (obj.shape) {
    case DebugValue::Shape::Sequence:
        for (size_t i = 0; i < obj.elements.size(); ++i) {
            records.push_back(Record("[" + std::to_string(i) + "]", obj.elements[i]));
        }
        break;
    case DebugValue::Shape::Table:
        for (const auto& [key, value] : obj.entries) {
            records.push_back(Record("[" + key.text + "]", value));
        }
        break;
    case DebugValue::Shape::Object:
        for (const auto& [name, value] : obj.properties) {
            records.push_back(Record(name, value));
        }
        for (const auto& [name, value] : obj.fields) {
            records.push_back(Record(name, value));
        }
        break;
    case DebugValue::Shape::Null:
    case DebugValue::Shape::Simple:
    case DebugValue::Shape::Enum:
    case DebugValue::Shape::Unindexed:
        break;
    }
    return records;
}

bool LuaDebugTool::checkIsValue(const std::string& valueType, bool isEnumeration) {
    static const std::set<std::string> simple = {"bool", "byte", "sbyte", "char",  "decimal", "double", "float",
                                                 "int",  "uint", "long",  "ulong", "short",   "ushort", "string"};
    // The whole name is compared: "int" gives false, "int[]" gives true.
    return !simple.contains(valueType) && !isEnumeration;
}

void LuaDebugTool::RegisterRoot(const std::string& name, Root describe) {
    Roots()[name] = std::move(describe);
}

void LuaDebugTool::ClearRoots() {
    Roots().clear();
}

void LuaDebugTool::OpenLibrary(lua_State* state) {
    static const luaL_Reg functions[] = {
        {"getUserDataInfo", GetUserDataInfo}, {"checkIsValue", CheckIsValue}, {nullptr, nullptr}};
    // luaL_newlib takes the size from the array itself, so functions must stay an array, not a
    // pointer; the null pair ends the list.
    luaL_newlib(state, functions);
    lua_setglobal(state, "LuaDebugTool");
}

} // namespace rb
