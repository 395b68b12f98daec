#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/procedure/ProcedureManager.h"

namespace rb::framework {

class ProcedureBase;

// The procedure machine as configured at start-up: the available procedure type names and the entrance one.
// Procedure types register a factory under their name (the client registers its own).
class ProcedureComponent : public FrameworkComponent {
public:
    using Factory = std::function<std::unique_ptr<ProcedureBase>()>;

    static void RegisterType(const std::string& typeName, Factory factory);
    template <typename T>
    static void RegisterType(const std::string& typeName) {
        RegisterType(typeName, [] { return std::make_unique<T>(); });
    }
    static bool IsTypeRegistered(const std::string& typeName);

    std::vector<std::string> m_AvailableProcedureTypeNames;
    std::string m_EntranceProcedureTypeName;

    // Builds the machine from the configuration and enters the entrance procedure. Unknown names are logged
    // and skipped; false when the entrance cannot start.
    bool StartMachine();

    ProcedureManager& Manager() { return m_Manager; }
    ProcedureBase* CurrentProcedure() const { return m_Manager.CurrentProcedure(); }
    float CurrentProcedureTime() const { return m_Manager.CurrentProcedureTime(); }
    template <typename T>
    T* GetProcedure() const {
        return m_Manager.GetProcedure<T>();
    }
    template <typename T>
    bool HasProcedure() const {
        return m_Manager.HasProcedure<T>();
    }

    // In a scene: the machine starts on the first framework update after the component's Start. That update
    // runs in Update, so every Start of the start-up scene (the entry object's look-ups among them) has run
    // before the entrance procedure is entered, in the same frame.
    void Start() override;
    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;
    int UpdatePriority() const override { return 100; }

private:
    ProcedureManager m_Manager;
    bool m_bStartPending = false;
};

} // namespace rb::framework
