#pragma once

#include <typeindex>
#include <vector>

namespace rb::framework {

class FrameworkComponent;

// The framework's component registry: every live component by type, in creation order. Main thread only.
class FrameworkRegistry {
public:
    static void Register(FrameworkComponent* component);
    static void Unregister(FrameworkComponent* component);

    // The first registered component whose type is T or derives from it, or null. Components on template
    // objects (a loaded .mold or .stage not yet instantiated) do not count.
    template <typename T>
    static T* Get() {
        for (FrameworkComponent* component : Components()) {
            if (!InService(*component)) {
                continue;
            }
            if (auto* typed = dynamic_cast<T*>(component)) {
                return typed;
            }
        }
        return nullptr;
    }
    static const std::vector<FrameworkComponent*>& Components();
    // On a live object, or on none (a component made on its own).
    static bool InService(const FrameworkComponent& component);

    // One framework step: every component's update, by update priority then creation order.
    static void Update(float elapseSeconds, float realElapseSeconds);
    // Every component's Shutdown, newest first.
    static void Shutdown();
    // Forgets every component without destroying it (they belong to their objects).
    static void Clear();
};

} // namespace rb::framework
