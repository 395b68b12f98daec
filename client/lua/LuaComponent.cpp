/*
 * Runs one Lua environment whose `require` is served from a script archive. The constructor puts a
 * searcher second in package.searchers with this component as its upvalue; `require` then calls
 * it, and it asks Loader for the chunk's bytes. Modules resolve from the archive only after
 * Initialization has supplied it, while DoString can run plain text before that. DoFile goes
 * through DoString and `require`, so its errors are logged in the same place.
 */
#include "lua/LuaComponent.h"

#include <lua.hpp>

#include "engine/Log.h"
#include "lua/LuaDebugTool.h"
#include "shell/AssetUtility.h"

namespace rb {

namespace {

// A package searcher in front of the file searchers, so modules come from the archive and nowhere else first.
int SearchArchive(lua_State* state) {
    auto* owner = static_cast<LuaComponent*>(lua_touserdata(state, lua_upvalueindex(1)));
    const char* name = luaL_checkstring(state, 1);
    int status = LUA_OK;
    {
        // Lua reports errors by a long jump, so nothing with a destructor may live past this block.
        std::optional<std::vector<std::uint8_t>> chunk = owner->Loader(name);
        if (!chunk) {
            // A string instead of a loader tells `require` to go on to the next searcher and to
            // add the text to its final error.
            lua_pushfstring(state, "no module '%s' in the script archive", name);
            return 1;
        }
        status = luaL_loadbuffer(state, reinterpret_cast<const char*>(chunk->data()), chunk->size(), name);
    }
    if (status != LUA_OK) {
        return luaL_error(state, "error loading module '%s' from the script archive:\n\t%s", name,
                          lua_tostring(state, -1));
    }
    lua_pushstring(state, name);
    return 2;
}

void AddSearcher(lua_State* state, LuaComponent* owner) {
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "searchers");
    // Shift the searchers after the preload one up a place, then put ours second.
    for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(state, -1)); i >= 2; --i) {
        // Downward, so that no searcher is overwritten before it has moved: with four, 4 goes to
        // 5, 3 to 4 and 2 to 3.
        lua_rawgeti(state, -1, i);
        lua_rawseti(state, -2, i + 1);
    }
    lua_pushlightuserdata(state, owner);
    lua_pushcclosure(state, SearchArchive, 1);
    lua_rawseti(state, -2, 2);
    lua_pop(state, 2);
}

} // namespace

LuaComponent::LuaComponent() {
    luaenv = luaL_newstate();
    luaL_openlibs(luaenv);
    AddSearcher(luaenv, this);
    LuaDebugTool::OpenLibrary(luaenv);
}

LuaComponent::~LuaComponent() {
    fileCache.clear();
    lua_close(luaenv);
}

void LuaComponent::Initialization(std::shared_ptr<framework::AssetArchive> luaBundle) {
    if (isInitialization) {
        return;
    }
    if (!luaBundle) {
        engine::Log::Error("lua bundle is null");
        return;
    }
    bundle = std::move(luaBundle);
    isInitialization = true;
}

bool LuaComponent::DoString(const std::string& str) {
    if (luaL_loadbuffer(luaenv, str.data(), str.size(), "chunk") != LUA_OK ||
        lua_pcall(luaenv, 0, LUA_MULTRET, 0) != LUA_OK) {
        // Loading and calling both leave their error value on top; lua_tostring gives null for one
        // that is neither string nor number, and the text must be copied before the stack is
        // cleared.
        const char* message = lua_tostring(luaenv, -1);
        engine::Log::Error(std::string("lua error: ") + (message != nullptr ? message : "(not a string)"));
        lua_settop(luaenv, 0);
        return false;
    }
    lua_settop(luaenv, 0);
    return true;
}

bool LuaComponent::DoFile(const std::string& fileName) {
    return DoString("require '" + fileName + "'");
}

std::optional<std::vector<std::uint8_t>> LuaComponent::Loader(const std::string& filepath) {
    const std::string key = AssetUtility::GetLuaFile(filepath, ".bytes");
    if (auto cached = fileCache.find(key); cached != fileCache.end()) {
        return cached->second;
    }
    // A miss is not cached, so a name asked for before the archive arrived can still be found
    // later.
    std::vector<std::uint8_t> bytes;
    if (!bundle || !bundle->Read(filepath, bytes)) {
        return std::nullopt;
    }
    return fileCache.emplace(key, std::move(bytes)).first->second;
}

} // namespace rb
