/*
 * Opens the script archive on entry and moves on to login from the first update, whether or not
 * scripts are available.
 */
#include "lua/ProcedureLua.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "framework/procedure/ProcedureManager.h"
#include "lua/LuaComponent.h"
#include "shell/GameEntry.h"

namespace rb {

void ProcedureLua::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    std::string error;
    std::shared_ptr<framework::AssetArchive> bundle =
        framework::AssetArchive::Open(engine::Application::StreamingAssetsPath() + "/lua.dat", &error);
    if (!bundle) {
        engine::Log::Warning("Script archive " + error);
    }
    if (GameEntry::Lua == nullptr) {
        engine::Log::Error("ProcedureLua: no Lua component");
        return;
    }
    // A bundle that failed to open is passed on as null: the component logs it and stays
    // uninitialized, so a later entry can still supply an archive.
    GameEntry::Lua->Initialization(bundle);
}

void ProcedureLua::OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    ChangeToLogin(procedureOwner);
}

} // namespace rb
