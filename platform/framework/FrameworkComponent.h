#pragma once

namespace rb::framework {

// Base of every framework component. A component registers itself in the registry when it is created and leaves
// it when destroyed; the registry drives Update once a frame and Shutdown when the framework is torn down.
class FrameworkComponent {
public:
    FrameworkComponent();
    virtual ~FrameworkComponent();
    FrameworkComponent(const FrameworkComponent&) = delete;
    FrameworkComponent& operator=(const FrameworkComponent&) = delete;

    // Lower runs earlier in the framework's update.
    virtual int UpdatePriority() const { return 0; }
    virtual void FrameworkUpdate(float elapseSeconds, float realElapseSeconds);
    // Drops everything the component holds; it stays usable afterwards.
    virtual void Shutdown();
};

} // namespace rb::framework
