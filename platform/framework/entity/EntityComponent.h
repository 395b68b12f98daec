#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "framework/FrameworkComponent.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityLogic.h"

namespace rb::framework {

// Entities in named groups, each an instance of a template asset with a logic behaviour. Showing is
// asynchronous: the entity exists from the framework update in which its asset has loaded, when its logic's
// init and show run and the show-success event (130) fires; until then GetEntity answers null. A hidden
// entity's instance is kept for reuse as its group allows; a reused instance gets show again, not init.
class EntityComponent : public FrameworkComponent {
public:
    // Adds the logic behaviour to the entity's new object.
    using LogicFactory = std::function<EntityLogic*(engine::GameObject& object)>;

    // A hidden entity's object and logic, parked inactive under its group's object until an entity of the same
    // asset and logic type is shown again, or until it has idled past the group's expire time.
    struct EntityInstance {
        std::string AssetName;
        std::string LogicTypeName;
        engine::Ref<engine::GameObject> Handle;
        engine::Ref<EntityLogic> Logic;
        float IdleSeconds = 0.0f;
    };

    struct EntityGroup {
        std::string Name;
        // Seconds of real time between releases of expired instances.
        float InstanceAutoReleaseInterval = 0.0f;
        // Hidden instances kept at most; 0 keeps none.
        int InstanceCapacity = 0;
        // Seconds of real time a hidden instance is kept unused.
        float InstanceExpireTime = 0.0f;
        // Orders the framework update: entities of a higher-priority group update before those of a lower.
        int InstancePriority = 0;
        std::vector<int> EntityIds;
        engine::Ref<engine::GameObject> Root;
        // Oldest first.
        std::vector<EntityInstance> Instances;
        float AutoReleaseElapsed = 0.0f;
    };

    EntityComponent() = default;
    ~EntityComponent() override = default;

    // False (logged) when the name is taken.
    bool AddEntityGroup(const std::string& entityGroupName, float instanceAutoReleaseInterval, int instanceCapacity,
                        float instanceExpireTime, int instancePriority);
    bool HasEntityGroup(const std::string& entityGroupName) const { return m_Groups.count(entityGroupName) != 0; }
    const EntityGroup* GetEntityGroup(const std::string& entityGroupName) const;
    int EntityGroupCount() const { return static_cast<int>(m_Groups.size()); }

    void ShowEntity(int entityId, const std::string& logicTypeName, LogicFactory logic,
                    const std::string& entityAssetName, const std::string& entityGroupName, int priority,
                    std::any userData);
    // The logic type registered under this name with the engine's component registry.
    void ShowEntity(int entityId, const std::string& logicTypeName, const std::string& entityAssetName,
                    const std::string& entityGroupName, int priority = 0, std::any userData = {});
    template <class T>
    void ShowEntity(int entityId, const std::string& entityAssetName, const std::string& entityGroupName,
                    int priority = 0, std::any userData = {}) {
        ShowEntity(
            entityId, typeid(T).name(),
            [](engine::GameObject& object) -> EntityLogic* { return object.AddComponent<T>(); }, entityAssetName,
            entityGroupName, priority, std::move(userData));
    }
    template <class T>
    void ShowEntity(int entityId, const std::string& entityAssetName, const std::string& entityGroupName,
                    std::any userData) {
        ShowEntity<T>(entityId, entityAssetName, entityGroupName, 0, std::move(userData));
    }

    // A loading entity is cancelled (its asset, once loaded, makes nothing); a shown one is hidden at once.
    void HideEntity(int entityId, std::any userData = {});
    void HideAllLoadingEntities();
    void HideAllLoadedEntities();

    bool HasEntity(int entityId) const { return m_Entities.count(entityId) != 0; }
    bool IsLoadingEntity(int entityId) const { return m_Loading.count(entityId) != 0; }
    // Null while loading and after hiding.
    Entity* GetEntity(int entityId) const;
    std::shared_ptr<Entity> GetEntityShared(int entityId) const;
    std::vector<Entity*> GetAllLoadedEntities() const;
    std::vector<int> GetAllLoadingEntityIds() const;
    int EntityCount() const { return static_cast<int>(m_Entities.size()); }

    // The child's object moves under the parent's (or the named descendant of it).
    bool AttachEntity(int childEntityId, int parentEntityId, const std::string& parentTransformPath = {},
                      std::any userData = {});
    bool DetachEntity(int childEntityId, std::any userData = {});
    int GetParentEntityId(int childEntityId) const;

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    struct Loading {
        int Serial;
        std::string LogicTypeName;
        LogicFactory Logic;
        std::string AssetName;
        std::string GroupName;
        std::any UserData;
    };

    void OnAssetLoaded(int entityId, Loading& loading, engine::GameObject* original, float duration);
    void FireFailure(int entityId, const Loading& loading, const std::string& error);
    void Hide(int entityId, bool isShutdown, std::any userData, bool fireEvent);
    // Parks the hidden entity's instance in its group, or destroys it when the group keeps none.
    void Recycle(const Entity& entity);
    static void Release(const EntityInstance& instance);
    engine::Transform* GroupTransform(EntityGroup& group);

    std::map<std::string, EntityGroup> m_Groups;
    std::map<int, Loading> m_Loading;
    std::map<int, std::shared_ptr<Entity>> m_Entities;
    std::map<int, int> m_Parents;
    int m_NextSerial = 1;
};

} // namespace rb::framework
