#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/EventHelper.h"
#include "shell/ProcedureBase.h"

namespace rb {

// Resource update, run only as the entrance procedure: checks the update source, copies what changed, then
// goes on to the configuration procedure. Progress is logged.
class ProcedureUpdateResource : public ProcedureBase {
public:
    struct UpdateLengthData {
        std::string Name;
        int Length = 0;
    };

    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    bool m_UpdateAllComplete = false;
    int m_UpdateCount = 0;
    std::int64_t m_UpdateTotalZipLength = 0;
    int m_UpdateSuccessCount = 0;
    std::vector<UpdateLengthData> m_UpdateLengthData;
    EventHelper eventHelper;

private:
    void OnResourceCheckComplete(int movedCount, int removedCount, int updateCount, std::int64_t updateTotalLength,
                                 std::int64_t updateTotalZipLength);
    void StartUpdateResources();
    void OnResourceUpdateSuccess(const std::string& resourceGroupName, bool result);
    void RefreshProgress();
    UpdateLengthData* Find(const std::string& name);
};

} // namespace rb
