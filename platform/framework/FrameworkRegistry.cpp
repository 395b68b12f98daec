/*
 * Keeps one process-wide list of component pointers and runs the framework's update and shutdown
 * over it. Both work on a copy and look each pointer up in the live list before using it, so a
 * component destroyed by an earlier call in the same round is skipped. The list owns none of its
 * components.
 */
#include "framework/FrameworkRegistry.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "framework/FrameworkComponent.h"

namespace rb::framework {

namespace {

std::vector<FrameworkComponent*>& List() {
    // Built on first use, so a component constructed during static initialisation still finds a
    // list.
    static std::vector<FrameworkComponent*> components;
    return components;
}

} // namespace

void FrameworkRegistry::Register(FrameworkComponent* component) {
    auto& list = List();
    if (std::find(list.begin(), list.end(), component) == list.end()) {
        list.push_back(component);
    }
}

void FrameworkRegistry::Unregister(FrameworkComponent* component) {
    std::erase(List(), component);
}

const std::vector<FrameworkComponent*>& FrameworkRegistry::Components() {
    return List();
}

bool FrameworkRegistry::InService(const FrameworkComponent& component) {
    const engine::GameObject* object = component.GetGameObject();
    return object == nullptr || object->IsLive();
}

void FrameworkRegistry::Update(float elapseSeconds, float realElapseSeconds) {
    // A copy, since an update may create or destroy components.
    std::vector<FrameworkComponent*> order = List();
    // Stable, so equal priorities keep creation order; the base component's -1000 sorts ahead of
    // the default 0.
    std::stable_sort(order.begin(), order.end(), [](const FrameworkComponent* a, const FrameworkComponent* b) {
        return a->UpdatePriority() < b->UpdatePriority();
    });
    for (FrameworkComponent* component : order) {
        auto& live = List();
        // Membership is tested before InService, which dereferences the pointer and so needs it to
        // be alive.
        if (std::find(live.begin(), live.end(), component) != live.end() && InService(*component)) {
            component->FrameworkUpdate(elapseSeconds, realElapseSeconds);
        }
    }
}

void FrameworkRegistry::Shutdown() {
    std::vector<FrameworkComponent*> order = List();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto& live = List();
        if (std::find(live.begin(), live.end(), *it) != live.end() && InService(**it)) {
            (*it)->Shutdown();
        }
    }
}

void FrameworkRegistry::Clear() {
    List().clear();
}

} // namespace rb::framework
