#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace rb::framework {

class ProcedureBase;

// The procedure state machine: a fixed list of procedures, one current at a time, and named data items that
// live as long as the machine.
class ProcedureManager {
public:
    ProcedureManager();
    ~ProcedureManager();

    // Takes the procedures and runs each one's OnInit. False (and nothing kept) when a type is listed twice.
    bool Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures);
    bool Initialized() const { return !m_Procedures.empty(); }
    // Enters the entrance procedure; false when it is not in the list or a procedure already runs.
    bool StartProcedure(std::type_index type);
    template <typename T>
    bool StartProcedure() {
        return StartProcedure(std::type_index(typeid(T)));
    }
    // Leave the current procedure, enter the one of that type. False (and no change) when it is not listed.
    bool ChangeProcedure(std::type_index type);

    ProcedureBase* CurrentProcedure() const { return m_Current; }
    // Seconds of game time since the current procedure was entered.
    float CurrentProcedureTime() const { return m_CurrentTime; }
    ProcedureBase* GetProcedure(std::type_index type) const;
    template <typename T>
    T* GetProcedure() const {
        return static_cast<T*>(GetProcedure(std::type_index(typeid(T))));
    }
    template <typename T>
    bool HasProcedure() const {
        return GetProcedure(std::type_index(typeid(T))) != nullptr;
    }

    void Update(float elapseSeconds, float realElapseSeconds);
    // Current procedure left with isShutdown, every procedure destroyed, data items dropped.
    void Shutdown();

    // Named data items of the machine.
    void SetData(const std::string& name, std::any value) { m_Data[name] = std::move(value); }
    bool HasData(const std::string& name) const { return m_Data.count(name) != 0; }
    bool RemoveData(const std::string& name) { return m_Data.erase(name) != 0; }
    // Null when absent or of another type.
    template <typename T>
    T* GetData(const std::string& name) {
        auto found = m_Data.find(name);
        return found == m_Data.end() ? nullptr : std::any_cast<T>(&found->second);
    }
    void SetString(const std::string& name, std::string value) { SetData(name, std::move(value)); }
    // Empty when absent or not a string.
    std::string GetString(const std::string& name);

private:
    std::vector<std::unique_ptr<ProcedureBase>> m_Procedures;
    ProcedureBase* m_Current = nullptr;
    float m_CurrentTime = 0;
    std::map<std::string, std::any> m_Data;
};

} // namespace rb::framework
