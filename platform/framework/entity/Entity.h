#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace rb::framework {

class EntityLogic;

// One shown entity: its local id, the asset it came from, its group, its scene object and its logic. The
// entity component owns the record; the scene object belongs to the engine.
class Entity {
public:
    int Id() const { return m_Id; }
    const std::string& EntityAssetName() const { return m_EntityAssetName; }
    const std::string& EntityGroupName() const { return m_EntityGroupName; }
    // Null once the engine has deleted the object.
    engine::GameObject* Handle() const { return m_Handle.Get(); }
    EntityLogic* Logic() const { return m_Logic.Get(); }

private:
    friend class EntityComponent;
    int m_Id = 0;
    std::string m_EntityAssetName;
    std::string m_EntityGroupName;
    // What it was shown with; a kept instance is reused only for the same.
    std::string m_LogicTypeName;
    engine::Ref<engine::GameObject> m_Handle;
    engine::Ref<EntityLogic> m_Logic;
};

} // namespace rb::framework
