#pragma once

#include <map>
#include <string>

#include "shell/ProcedureBase.h"

namespace rb {

// The first procedure of the main flow: entity, sound and UI groups, the sound presets, the language and the
// resources; then the configuration procedure once every pending start-up load is done.
class ProcedureInit : public ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    // Pending start-up loads; a false value holds the procedure. Never cleared.
    std::map<std::string, bool> loadedFlags;

    static void InitLanguageSettings();

private:
    void OnInitResourcesComplete();
};

} // namespace rb
