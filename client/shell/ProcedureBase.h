#pragma once

#include <map>
#include <string>

#include "framework/procedure/ProcedureBase.h"

namespace rb {

// Base of the client's own procedures. Overrides call the framework base first.
class ProcedureBase : public framework::ProcedureBase {
protected:
    // A procedure waiting on loads moves on once every flag is set (at once when there are none).
    static bool AllLoaded(const std::map<std::string, bool>& loadedFlags);

    // What a scene leaves behind: loading and playing sounds stopped, loading and shown entities hidden, and
    // every loaded scene asset unloaded.
    void UnloadSceneClear();
};

} // namespace rb
