-- An example module for the script archive: a text summary of the local player, read through the
-- debugger's view of client objects. The client itself runs no script; tools and tests require this one.
local M = {}

-- Each member of the named object as "name (type) = value", one per line.
function M.describe(rootName)
    local lines = {}
    for _, member in ipairs(LuaDebugTool.getUserDataInfo(rootName)) do
        lines[#lines + 1] = string.format("%s (%s) = %s", member.name, member.valueType, member.valueStr)
    end
    return table.concat(lines, "\n")
end

ui_main_loaded = (ui_main_loaded or 0) + 1
return M
