#pragma once

#include <map>
#include <optional>
#include <string>
#include <typeindex>

#include "net/EventHelper.h"
#include "shell/ProcedureBase.h"

namespace rb {

// Loads the current language's dictionary, then hands over to the login procedure.
class ProcedureConfig : public ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    // The procedure that follows once the dictionary is in: the login procedure, which registers itself here.
    template <class T>
    static void SetNextProcedure() {
        NextProcedure = std::type_index(typeid(T));
    }
    inline static std::optional<std::type_index> NextProcedure;

    // "Dictionary." + dictionary asset name -> loaded. Never cleared.
    std::map<std::string, bool> loadedFlags;
    EventHelper eventHelper;

private:
    bool m_bNoNextLogged = false;
};

} // namespace rb
