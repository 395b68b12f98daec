/*
 * Runs a state machine over an owned list of procedures, looked up by dynamic type. Initialize
 * fills the list, StartProcedure makes one current, and ChangeProcedure and Update act only while
 * there is a current one. Shutdown empties the list, after which Initialize can be used again.
 * Callbacks receive the manager and may change the procedure from inside, so m_Current can differ
 * once a callback returns.
 */
#include "framework/procedure/ProcedureManager.h"

#include <set>

#include "engine/Log.h"
#include "engine/WakeSignal.h"
#include "framework/procedure/ProcedureBase.h"

namespace rb::framework {

ProcedureManager::ProcedureManager() = default;

ProcedureManager::~ProcedureManager() {
    Shutdown();
}

bool ProcedureManager::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures) {
    if (Initialized()) {
        engine::Log::Error("Procedure manager is already initialized.");
        return false;
    }
    std::set<std::type_index> seen;
    for (const auto& procedure : procedures) {
        // The null test comes first because typeid on a dereferenced null pointer throws. The
        // whole list is checked before any OnInit runs.
        if (!procedure || !seen.insert(std::type_index(typeid(*procedure))).second) {
            engine::Log::Error("Procedure list holds a null or repeated procedure.");
            return false;
        }
    }
    // The list is in place before the first OnInit, so a procedure can already find the others
    // through GetProcedure.
    m_Procedures = std::move(procedures);
    for (const auto& procedure : m_Procedures) {
        procedure->OnInit(*this);
    }
    return true;
}

ProcedureBase* ProcedureManager::GetProcedure(std::type_index type) const {
    for (const auto& procedure : m_Procedures) {
        // Only the exact type matches; asking for a base class finds nothing.
        if (std::type_index(typeid(*procedure)) == type) {
            return procedure.get();
        }
    }
    return nullptr;
}

bool ProcedureManager::StartProcedure(std::type_index type) {
    if (m_Current) {
        engine::Log::Error("Procedure manager is already running.");
        return false;
    }
    ProcedureBase* entrance = GetProcedure(type);
    if (!entrance) {
        engine::Log::Error(std::string("Procedure is not in the list: ") + type.name());
        return false;
    }
    m_Current = entrance;
    m_CurrentTime = 0;
    m_Current->OnEnter(*this);
    // The new procedure's first update may find its flags set already; it need not wait for the frame clock.
    engine::WakeSignal::Notify();
    return true;
}

bool ProcedureManager::ChangeProcedure(std::type_index type) {
    // Looked up before OnLeave, so a failed change leaves the current procedure undisturbed.
    // Naming the current type leaves it and enters it again with its time at 0.
    ProcedureBase* next = GetProcedure(type);
    if (!next || !m_Current) {
        engine::Log::Error(std::string("Cannot change to procedure ") + type.name());
        return false;
    }
    m_Current->OnLeave(*this, false);
    m_Current = next;
    m_CurrentTime = 0;
    m_Current->OnEnter(*this);
    // The new procedure's first update may find its flags set already; it need not wait for the frame clock.
    engine::WakeSignal::Notify();
    return true;
}

void ProcedureManager::Update(float elapseSeconds, float realElapseSeconds) {
    if (!m_Current) {
        return;
    }
    // Time is added before the callback: after a start, an update of 0.02 seconds makes OnUpdate
    // read 0.02, not 0.
    m_CurrentTime += elapseSeconds;
    m_Current->OnUpdate(*this, elapseSeconds, realElapseSeconds);
}

void ProcedureManager::Shutdown() {
    if (m_Current) {
        ProcedureBase* current = m_Current;
        // Cleared before OnLeave, so a ChangeProcedure call from that callback is refused.
        m_Current = nullptr;
        current->OnLeave(*this, true);
    }
    for (const auto& procedure : m_Procedures) {
        procedure->OnDestroy(*this);
    }
    m_Procedures.clear();
    // Dropped last, so OnLeave and OnDestroy can still read the data items.
    m_Data.clear();
}

std::string ProcedureManager::GetString(const std::string& name) {
    const std::string* value = GetData<std::string>(name);
    return value ? *value : std::string();
}

} // namespace rb::framework
