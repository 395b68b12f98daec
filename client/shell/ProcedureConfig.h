#pragma once

#include <map>
#include <string>

#include "net/EventHelper.h"
#include "shell/ProcedureBase.h"

namespace rb {

// Loads the current language's dictionary, then hands over to the login procedure.
class ProcedureConfig : public ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    // "Dictionary." + dictionary asset name -> loaded. Never cleared.
    std::map<std::string, bool> loadedFlags;
    EventHelper eventHelper;
};

} // namespace rb
