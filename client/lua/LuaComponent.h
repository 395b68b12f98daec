#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/resource/AssetArchive.h"

struct lua_State;

namespace rb {

// Owns the client's one Lua environment: `require` finds modules in the script archive ("lua.dat"), each
// chunk read from it once and kept.
class LuaComponent : public framework::FrameworkComponent {
public:
    LuaComponent();
    ~LuaComponent() override;

    // Sets the script archive once; a later call keeps the first.
    void Initialization(std::shared_ptr<framework::AssetArchive> luaBundle);
    // Runs Lua text as the chunk "chunk"; a Lua error is logged and answers false.
    bool DoString(const std::string& str);
    // Requires the module, so each runs once per environment.
    bool DoFile(const std::string& fileName);
    // The module loader behind `require`: the chunk's bytes, or none.
    std::optional<std::vector<std::uint8_t>> Loader(const std::string& filepath);

    bool isInitialization = false;
    lua_State* luaenv = nullptr;
    std::map<std::string, std::vector<std::uint8_t>> fileCache;
    std::shared_ptr<framework::AssetArchive> bundle;
};

} // namespace rb
