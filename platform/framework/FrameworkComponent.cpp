/*
 * Ties registry membership to object lifetime: construction registers the component, destruction
 * unregisters it, and the update and shutdown defaults do nothing.
 */
#include "framework/FrameworkComponent.h"

#include "framework/FrameworkRegistry.h"

namespace rb::framework {

FrameworkComponent::FrameworkComponent() {
    FrameworkRegistry::Register(this);
}

FrameworkComponent::~FrameworkComponent() {
    FrameworkRegistry::Unregister(this);
}

void FrameworkComponent::FrameworkUpdate(float, float) {}

void FrameworkComponent::Shutdown() {}

} // namespace rb::framework
