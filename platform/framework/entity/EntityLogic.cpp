/*
 * Default entity callbacks: showing and hiding drive the availability and visibility flags, and
 * the rest do nothing.
 */
#include "framework/entity/EntityLogic.h"

#include "engine/GameObject.h"

namespace rb::framework {

const std::string& EntityLogic::EntityName() const {
    return GetGameObject()->Name();
}

void EntityLogic::SetEntityName(const std::string& name) {
    GetGameObject()->SetName(name);
}

void EntityLogic::SetVisible(bool visible) {
    // Before OnShow or after OnHide the request is dropped, not remembered; the next OnShow makes
    // the entity visible regardless.
    if (!m_bAvailable) {
        return;
    }
    m_bVisible = visible;
    GetGameObject()->SetActive(visible);
}

void EntityLogic::OnInit(const std::any&) {}

void EntityLogic::OnShow(const std::any&) {
    m_bAvailable = true;
    m_bVisible = true;
    // A reused instance was parked inactive and gets no OnInit, so it is activated here.
    GetGameObject()->SetActive(true);
}

void EntityLogic::OnHide(bool, const std::any&) {
    // Clears the flags only; the object's active state is untouched here.
    m_bAvailable = false;
    m_bVisible = false;
}

void EntityLogic::OnAttached(EntityLogic*, engine::Transform*, const std::any&) {}

void EntityLogic::OnDetached(EntityLogic*, const std::any&) {}

void EntityLogic::OnAttachTo(EntityLogic*, engine::Transform*, const std::any&) {}

void EntityLogic::OnDetachFrom(EntityLogic*, const std::any&) {}

void EntityLogic::OnUpdate(float, float) {}

} // namespace rb::framework
