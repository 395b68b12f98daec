#pragma once

#include <typeindex>

namespace rb::framework {

class ProcedureManager;

// One state of the procedure machine. Callbacks run on the main thread, in the order init (once, when the
// machine is built), enter, update every frame, leave, and destroy (once, when the machine is shut down).
class ProcedureBase {
public:
    virtual ~ProcedureBase() = default;

    virtual void OnInit(ProcedureManager& procedureOwner) { (void)procedureOwner; }
    virtual void OnEnter(ProcedureManager& procedureOwner) { (void)procedureOwner; }
    virtual void OnUpdate(ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) {
        (void)procedureOwner;
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    // isShutdown: the machine is being shut down rather than changing state.
    virtual void OnLeave(ProcedureManager& procedureOwner, bool isShutdown) {
        (void)procedureOwner;
        (void)isShutdown;
    }
    virtual void OnDestroy(ProcedureManager& procedureOwner) { (void)procedureOwner; }

protected:
    // Leaves this procedure and enters T; meant to be called from this procedure's own callbacks.
    template <typename T>
    void ChangeState(ProcedureManager& procedureOwner);
};

} // namespace rb::framework

#include "framework/procedure/ProcedureManager.h"

template <typename T>
void rb::framework::ProcedureBase::ChangeState(ProcedureManager& procedureOwner) {
    procedureOwner.ChangeProcedure(std::type_index(typeid(T)));
}
