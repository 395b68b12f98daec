#pragma once

#include "framework/procedure/ProcedureBase.h"

namespace rb {

// Base of the client's own procedures. Overrides call the framework base first.
class ProcedureBase : public framework::ProcedureBase {
protected:
    // What a scene leaves behind: loading and playing sounds stopped, loading and shown entities hidden, and
    // every loaded scene asset unloaded.
    void UnloadSceneClear();
};

} // namespace rb
