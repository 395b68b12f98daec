#pragma once

#include <any>
#include <string>

#include "engine/Behaviour.h"

namespace rb::framework {

class Entity;

// Base of an entity's logic: a behaviour the entity component adds to the entity's scene object and calls
// back. Every override calls the base first.
class EntityLogic : public engine::Behaviour {
public:
    EntityLogic() = default;
    // Copyable, so a logic authored on a template keeps its fields in each instance.
    EntityLogic(const EntityLogic&) = default;
    EntityLogic& operator=(const EntityLogic&) = delete;
    ~EntityLogic() override = default;

    // The record; null before init and after hide.
    rb::framework::Entity* GetEntity() const { return m_Entity; }
    // The entity's local id (0 before init).
    int Id() const { return m_Id; }
    const std::string& EntityName() const;
    void SetEntityName(const std::string& name);
    engine::Transform* CachedTransform() const { return GetTransform(); }
    bool Available() const { return m_bAvailable; }
    bool Visible() const { return m_bAvailable && m_bVisible; }
    // Shows or hides the scene object while the entity stays shown.
    void SetVisible(bool visible);

    // Once, when the entity's object has been made. A kept instance shown again gets only OnShow, so OnHide
    // undoes what OnShow set up.
    virtual void OnInit(const std::any& userData);
    virtual void OnShow(const std::any& userData);
    virtual void OnHide(bool isShutdown, const std::any& userData);
    virtual void OnAttached(EntityLogic* childEntity, engine::Transform* parentTransform, const std::any& userData);
    virtual void OnDetached(EntityLogic* childEntity, const std::any& userData);
    virtual void OnAttachTo(EntityLogic* parentEntity, engine::Transform* parentTransform, const std::any& userData);
    virtual void OnDetachFrom(EntityLogic* parentEntity, const std::any& userData);
    // Every framework update while shown.
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);

private:
    friend class EntityComponent;
    rb::framework::Entity* m_Entity = nullptr;
    int m_Id = 0;
    bool m_bAvailable = false;
    bool m_bVisible = false;
};

} // namespace rb::framework
