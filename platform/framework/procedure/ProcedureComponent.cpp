/*
 * Turns the configured type names into procedure objects through a static factory table and hands
 * them to the manager, which owns and runs them. A type has to be registered before StartMachine
 * looks its name up. Start only sets a pending flag; the next FrameworkUpdate builds the machine
 * and then updates it in the same call.
 */
#include "framework/procedure/ProcedureComponent.h"

#include <map>
#include <typeindex>

#include "engine/Log.h"
#include "framework/procedure/ProcedureBase.h"

namespace rb::framework {

namespace {

// The table is constructed on the first call, so RegisterType also works from static initialisers
// in other files.
std::map<std::string, ProcedureComponent::Factory>& Factories() {
    static std::map<std::string, ProcedureComponent::Factory> factories;
    return factories;
}

} // namespace

void ProcedureComponent::RegisterType(const std::string& typeName, Factory factory) {
    Factories()[typeName] = std::move(factory);
}

bool ProcedureComponent::IsTypeRegistered(const std::string& typeName) {
    return Factories().count(typeName) != 0;
}

bool ProcedureComponent::StartMachine() {
    std::vector<std::unique_ptr<ProcedureBase>> procedures;
    std::unique_ptr<std::type_index> entrance;
    for (const std::string& name : m_AvailableProcedureTypeNames) {
        auto found = Factories().find(name);
        if (found == Factories().end()) {
            engine::Log::Error("Can not find procedure type '" + name + "'.");
            continue;
        }
        auto procedure = found->second();
        if (name == m_EntranceProcedureTypeName) {
            // The type is noted before the pointer moves into the list, because the manager finds
            // its procedures by dynamic type.
            entrance = std::make_unique<std::type_index>(typeid(*procedure));
        }
        procedures.push_back(std::move(procedure));
    }
    if (!entrance) {
        engine::Log::Error("Entrance procedure '" + m_EntranceProcedureTypeName + "' is not available.");
        return false;
    }
    if (!m_Manager.Initialize(std::move(procedures))) {
        return false;
    }
    return m_Manager.StartProcedure(*entrance);
}

void ProcedureComponent::Start() {
    m_bStartPending = !m_EntranceProcedureTypeName.empty();
}

void ProcedureComponent::FrameworkUpdate(float elapseSeconds, float realElapseSeconds) {
    if (m_bStartPending) {
        // Once only: a machine that cannot start has logged why.
        m_bStartPending = false;
        // A machine already initialized by a direct StartMachine call is kept.
        if (!m_Manager.Initialized()) {
            StartMachine();
        }
    }
    m_Manager.Update(elapseSeconds, realElapseSeconds);
}

void ProcedureComponent::Shutdown() {
    m_Manager.Shutdown();
}

} // namespace rb::framework
