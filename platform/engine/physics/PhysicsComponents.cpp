/*
 * Binds the private centre, size and trigger flag of BoxCollider to field names in the registry,
 * which its friend declaration permits.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"

namespace rb::engine {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider")
        .Field("Center", &BoxCollider::m_Center)
        .Field("Size", &BoxCollider::m_Size)
        .Field("IsTrigger", &BoxCollider::m_bIsTrigger);
}

} // namespace rb::engine
