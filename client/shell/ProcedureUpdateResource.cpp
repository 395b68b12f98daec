/*
 * Checks for changed resources, has them updated, and changes to ProcedureConfig when the work is
 * over. OnEnter clears the counters, subscribes to the file events and starts the check, whose
 * callback either finishes at once or starts the update. The file events keep one length per name
 * in m_UpdateLengthData, which RefreshProgress sums. The callbacks have no procedure owner to
 * hand, so the change of state waits for OnUpdate to see m_UpdateAllComplete.
 */
#include "shell/ProcedureUpdateResource.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/resource/ResourceEvents.h"
#include "shell/GameEntry.h"
#include "shell/ProcedureConfig.h"

namespace rb {

void ProcedureUpdateResource::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    // Progress starts from nothing on each entry, so lengths from an earlier run cannot count
    // towards this one.
    m_UpdateAllComplete = false;
    m_UpdateCount = 0;
    m_UpdateTotalZipLength = 0;
    m_UpdateSuccessCount = 0;
    m_UpdateLengthData.clear();

    eventHelper.Subscribe(framework::ResourceUpdateStartEventArgs::EventId,
                          [this](const void*, const framework::GameEventArgs& e) {
                              const auto& args = static_cast<const framework::ResourceUpdateStartEventArgs&>(e);
                              // A file that starts again has its length put back to 0 rather than
                              // gaining a second entry, which would count its bytes twice. A new
                              // name adds 0 to the sum, so it needs no refresh.
                              if (UpdateLengthData* entry = Find(args.Name)) {
                                  entry->Length = 0;
                                  RefreshProgress();
                              } else {
                                  m_UpdateLengthData.push_back({args.Name, 0});
                              }
                          });
    eventHelper.Subscribe(framework::ResourceUpdateChangedEventArgs::EventId,
                          [this](const void*, const framework::GameEventArgs& e) {
                              const auto& args = static_cast<const framework::ResourceUpdateChangedEventArgs&>(e);
                              if (UpdateLengthData* entry = Find(args.Name)) {
                                  entry->Length = args.CurrentLength;
                                  RefreshProgress();
                              }
                          });
    // A failed file is left to a later success; nothing is retried here.
    eventHelper.Subscribe(framework::ResourceUpdateFailureEventArgs::EventId,
                          [](const void*, const framework::GameEventArgs&) {});

    // Without a component no check is started and m_UpdateAllComplete stays false, so the
    // procedure waits here.
    if (GameEntry::Resource == nullptr) {
        engine::Log::Error("ProcedureUpdateResource: no resource component");
        return;
    }
    GameEntry::Resource->CheckResources(
        false, [this](int moved, int removed, int count, std::int64_t length, std::int64_t zipLength) {
            OnResourceCheckComplete(moved, removed, count, length, zipLength);
        });
}

void ProcedureUpdateResource::OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds,
                                       float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (m_UpdateAllComplete) {
        ChangeState<ProcedureConfig>(procedureOwner);
    }
}

void ProcedureUpdateResource::OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    eventHelper.Destroy();
}

void ProcedureUpdateResource::OnResourceCheckComplete(int, int, int updateCount, std::int64_t,
                                                      std::int64_t updateTotalZipLength) {
    m_UpdateCount = updateCount;
    m_UpdateTotalZipLength = updateTotalZipLength;
    // With nothing to update, no update is started whose callback could set the flag, so it is set
    // here.
    if (updateCount < 1) {
        m_UpdateAllComplete = true;
        return;
    }
    StartUpdateResources();
}

// Reached only from the check's callback, so OnEnter has already found GameEntry::Resource
// present.
void ProcedureUpdateResource::StartUpdateResources() {
    GameEntry::Resource->UpdateResources(
        [this](const std::string& group, bool result) { OnResourceUpdateSuccess(group, result); });
}

void ProcedureUpdateResource::OnResourceUpdateSuccess(const std::string& resourceGroupName, bool result) {
    engine::Log::Error(fmt::format("resource group '{}' updated, result {}", resourceGroupName, result));
    if (Find(resourceGroupName) != nullptr) {
        RefreshProgress();
    } else {
        m_UpdateAllComplete = true;
    }
}

void ProcedureUpdateResource::RefreshProgress() {
    std::int64_t current = 0;
    // With entries of 300 and 200 against a total of 1000 the ratio is 500 / 1000 = 0.5; without
    // the cast to double the division would give 0.
    for (const UpdateLengthData& entry : m_UpdateLengthData) {
        current += entry.Length;
    }
    // An empty download would divide by zero; it counts as done.
    const double ratio = m_UpdateTotalZipLength > 0 ? static_cast<double>(current) / m_UpdateTotalZipLength : 1.0;
    engine::Log::Error(fmt::format("resource update progress {}", ratio));
}

// The pointer is into the vector and may dangle after its next growth, so callers use it at once
// and do not keep it.
ProcedureUpdateResource::UpdateLengthData* ProcedureUpdateResource::Find(const std::string& name) {
    for (UpdateLengthData& entry : m_UpdateLengthData) {
        if (entry.Name == name) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace rb
