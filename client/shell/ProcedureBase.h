#pragma once

#include <map>
#include <optional>
#include <string>
#include <typeindex>

#include "framework/procedure/ProcedureBase.h"

namespace rb {

// Base of the client's own procedures. Overrides call the framework base first.
class ProcedureBase : public framework::ProcedureBase {
public:
    // Where the start-up procedures hand over: the login procedure, which registers itself here.
    template <class T>
    static void SetLoginProcedure() {
        LoginProcedure = std::type_index(typeid(T));
    }
    inline static std::optional<std::type_index> LoginProcedure;

protected:
    // Changes to the login procedure; with none registered, logs once and stays.
    void ChangeToLogin(framework::ProcedureManager& procedureOwner);

    // A procedure waiting on loads moves on once every flag is set (at once when there are none).
    static bool AllLoaded(const std::map<std::string, bool>& loadedFlags);

    // What a scene leaves behind: loading and playing sounds stopped, loading and shown entities hidden, and
    // every loaded scene asset unloaded.
    void UnloadSceneClear();

private:
    bool m_bNoLoginLogged = false;
};

} // namespace rb
