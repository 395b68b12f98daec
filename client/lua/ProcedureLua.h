#pragma once

#include "shell/ProcedureBase.h"

namespace rb {

// An entrance procedure for scripted builds: hands the script archive to the Lua host, then goes to login.
class ProcedureLua : public ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
};

} // namespace rb
