#pragma once

#include "engine/Behaviour.h"

namespace rb::framework {

// Base of every framework component. Each is an engine behaviour, so the start-up scene carries the framework
// components on its objects (authored in the .stage); a component registers itself in the framework registry
// when it is created and leaves it when destroyed. The components do not update themselves: the base
// component's engine Update drives FrameworkRegistry::Update, once a frame, in update-priority order.
class FrameworkComponent : public engine::Behaviour {
public:
    FrameworkComponent();
    ~FrameworkComponent() override;
    FrameworkComponent(const FrameworkComponent&) = delete;
    FrameworkComponent& operator=(const FrameworkComponent&) = delete;

    // Lower runs earlier in the framework's update.
    virtual int UpdatePriority() const { return 0; }
    virtual void FrameworkUpdate(float elapseSeconds, float realElapseSeconds);
    // Drops everything the component holds; it stays usable afterwards.
    virtual void Shutdown();
};

} // namespace rb::framework
