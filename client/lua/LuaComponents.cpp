/*
 * Hooks the Lua classes into the engine's registries and describes the player's data for the
 * Lua-side debugger. Registration stores DescribePlayerData as a function, so no player data need
 * exist at that time; each inspection calls it and builds a new DebugValue tree from the current
 * instance. The trees are written by hand, so a member added to PlayerData or PawnProperty stays
 * invisible until it is listed here.
 */
#include "lua/LuaComponents.h"

#include "engine/ComponentRegistry.h"
#include "framework/procedure/ProcedureComponent.h"
#include "login/PlayerData.h"
#include "lua/LuaComponent.h"
#include "lua/LuaDebugTool.h"
#include "lua/ProcedureLua.h"

namespace rb {

namespace {

DebugValue Describe(const PawnProperty& property) {
    DebugValue value = DebugValue::OfObject("PawnProperty");
    value.fields = {
        {"Name", DebugValue::Of(property.Name)},       {"State", DebugValue::Of(property.State)},
        {"RoleID", DebugValue::Of(property.RoleID)},   {"AdRewardTimes", DebugValue::Of(property.AdRewardTimes)},
        {"Score", DebugValue::Of(property.Score)},     {"LastAdRewardTime", DebugValue::Of(property.LastAdRewardTime)},
        {"Money", DebugValue::Of(property.Money)},     {"GridNode", DebugValue::Of(property.GridNode)},
        {"StockID", DebugValue::Of(property.StockID)}, {"IsIntoNode", DebugValue::Of(property.IsIntoNode)}};
    return value;
}

DebugValue DescribePlayerData() {
    const PlayerData* data = PlayerData::Instance();
    // Without an instance the answer has the Null shape, which the debugger lists as no records.
    if (data == nullptr) {
        return DebugValue{};
    }
    DebugValue value = DebugValue::OfObject("PlayerData");
    DebugValue login = DebugValue::OfObject("LoginData");
    // The token is a credential: the debugger sees the login's id and gateway, never the token.
    login.fields = {{"UID", DebugValue::Of(data->Login.UID)}, {"LobbyAddr", DebugValue::Of(data->Login.LobbyAddr)}};
    // Starts as Null and stays so without a stock map; an empty map gives a Table with no entries,
    // so the debugger can tell the two apart.
    DebugValue stocks;
    if (data->Stocks) {
        stocks.shape = DebugValue::Shape::Table;
        stocks.typeName = stocks.text = "Dictionary<ulong,PlayerStockItem>";
        for (const auto& [id, item] : *data->Stocks) {
            stocks.entries.emplace_back(DebugValue::Of(id), DebugValue::OfMessage(item));
        }
    }
    // Properties are listed before fields, so Propertys comes first whatever the order of these
    // assignments.
    value.properties = {{"Propertys", Describe(data->Propertys)}};
    value.fields = {{"EntityId", DebugValue::Of(data->EntityId)},
                    {"EntityDBID", DebugValue::Of(data->EntityDBID)},
                    {"Login", login},
                    {"IsInControlMode", DebugValue::Of(data->IsInControlMode)},
                    {"UnlockModels", DebugValue::OfSequence("int[]", data->UnlockModels)},
                    {"PreMissionReqTime", DebugValue::Of(data->PreMissionReqTime)},
                    {"Stocks", stocks}};
    return value;
}

} // namespace

void RegisterLuaComponents() {
    engine::ComponentRegistry::Register<LuaComponent>("LuaComponent");
    framework::ProcedureComponent::RegisterType<ProcedureLua>("ProcedureLua");
    LuaDebugTool::RegisterRoot("PlayerData", DescribePlayerData);
}

} // namespace rb
