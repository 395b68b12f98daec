/*
 * Shows, hides, pools and parents entities by integer id. ShowEntity records a pending load; when
 * the asset arrives, OnAssetLoaded takes a kept instance from the group or builds a new one,
 * publishes the record and calls its logic. Hide runs the other way: children first, then the
 * parent link, then OnHide, and last the object is either kept in its group or destroyed.
 * FrameworkUpdate ages the kept instances and updates the shown entities. Pending loads, shown
 * entities and parent links are separate tables keyed by entity id, while groups are keyed by
 * name.
 */
#include "framework/entity/EntityComponent.h"

#include <algorithm>
#include <tuple>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityEvents.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/RequestLoad.h"
#include "framework/resource/ResourceComponent.h"

namespace rb::framework {

namespace {

// Looked up at each use; with no event component in service it is null, and callers skip the event
// but do the rest of their work.
EventComponent* Events() {
    return FrameworkRegistry::Get<EventComponent>();
}

const char* const kNotATemplate = "Entity asset is not a template.";

// An entity id may be shown again while its earlier load is still on the way; the serial tells the loads apart.
auto SerialIs(int serial) {
    return [serial](const auto& loading) { return loading.Serial == serial; };
}

} // namespace

bool EntityComponent::AddEntityGroup(const std::string& entityGroupName, float instanceAutoReleaseInterval,
                                     int instanceCapacity, float instanceExpireTime, int instancePriority) {
    // Names are unique: a duplicate is refused and the existing group keeps its settings and
    // instances.
    if (entityGroupName.empty() || HasEntityGroup(entityGroupName)) {
        engine::Log::Error("Entity group '" + entityGroupName + "' is invalid or already exist.");
        return false;
    }
    EntityGroup group;
    group.Name = entityGroupName;
    group.InstanceAutoReleaseInterval = instanceAutoReleaseInterval;
    group.InstanceCapacity = instanceCapacity;
    group.InstanceExpireTime = instanceExpireTime;
    group.InstancePriority = instancePriority;
    m_Groups.emplace(entityGroupName, std::move(group));
    return true;
}

const EntityComponent::EntityGroup* EntityComponent::GetEntityGroup(const std::string& entityGroupName) const {
    auto found = m_Groups.find(entityGroupName);
    return found == m_Groups.end() ? nullptr : &found->second;
}

engine::Transform* EntityComponent::GroupTransform(EntityGroup& group) {
    // Groups keep their entities under one object below the component's own, when it has one.
    if (!group.Root && GetGameObject() != nullptr) {
        // Made on first need, and again whenever group.Root tests empty. A component without an
        // object of its own gets null back, so its entities have no group parent.
        group.Root = engine::GameObject::Create("Entity Group - " + group.Name, GetTransform());
    }
    return group.Root ? group.Root->GetTransform() : nullptr;
}

void EntityComponent::ShowEntity(int entityId, const std::string& logicTypeName, LogicFactory logic,
                                 const std::string& entityAssetName, const std::string& entityGroupName, int priority,
                                 std::any userData) {
    // Filled in before the checks because FireFailure reads the names and user data from it. A
    // refused call therefore uses up a serial too, which does no harm as serials only need to
    // differ.
    Loading loading{m_NextSerial++,  logicTypeName,   std::move(logic),
                    entityAssetName, entityGroupName, std::move(userData)};
    // An id is taken while it loads as well as while it is shown: a second ShowEntity for 7 is
    // refused until the first is hidden or its load is cancelled.
    if (HasEntity(entityId) || IsLoadingEntity(entityId)) {
        engine::Log::Error("Entity id '" + std::to_string(entityId) + "' is already exist.");
        FireFailure(entityId, loading, "Entity id is already exist.");
        return;
    }
    if (!HasEntityGroup(entityGroupName)) {
        engine::Log::Error("Entity group '" + entityGroupName + "' is not exist.");
        FireFailure(entityId, loading, "Entity group is not exist.");
        return;
    }
    // Without a resource component the load reports that, before the logic.
    if (!loading.Logic && FrameworkRegistry::Get<ResourceComponent>()) {
        FireFailure(entityId, loading, "Entity logic is invalid.");
        return;
    }
    RequestLoad<TemplateAsset, std::map<int, Loading>> load;
    load.Loaded = [this, entityId](Loading& loaded, std::shared_ptr<TemplateAsset> templ, float duration) {
        OnAssetLoaded(entityId, loaded, templ->Root(), duration);
    };
    load.Failed = [this, entityId](Loading& failed, const std::string& error) { FireFailure(entityId, failed, error); };
    load.NotOfType = kNotATemplate;
    load.LoadFailure = [](const std::string&, const std::string& status, const std::string& error) {
        return "Load entity asset failure, status '" + status + "': " + error;
    };
    // Example: id 7 is shown with serial 1, hidden while loading, then shown again with serial 2.
    // The test made for the first load answers false for the record that now holds 2, so the late
    // result is told apart from the newer load.
    load.Current = SerialIs(loading.Serial);
    load.Start(m_Loading, entityId, std::move(loading), entityAssetName, priority);
}

void EntityComponent::ShowEntity(int entityId, const std::string& logicTypeName, const std::string& entityAssetName,
                                 const std::string& entityGroupName, int priority, std::any userData) {
    // The name is captured by copy because the factory runs after the load, when the caller's
    // string may be gone. A component that is not an EntityLogic becomes null in the cast.
    LogicFactory factory = [logicTypeName](engine::GameObject& object) -> EntityLogic* {
        return dynamic_cast<EntityLogic*>(engine::ComponentRegistry::Add(object, logicTypeName));
    };
    ShowEntity(entityId, logicTypeName, std::move(factory), entityAssetName, entityGroupName, priority,
               std::move(userData));
}

// The warning is logged whether or not anyone can receive the event. User data is copied, since
// the record is const here.
void EntityComponent::FireFailure(int entityId, const Loading& loading, const std::string& error) {
    engine::Log::Warning("Show entity failure, asset name '" + loading.AssetName + "': " + error);
    if (auto* events = Events()) {
        auto e = std::make_shared<ShowEntityFailureEventArgs>();
        e->EntityId = entityId;
        e->EntityLogicType = loading.LogicTypeName;
        e->EntityAssetName = loading.AssetName;
        e->EntityGroupName = loading.GroupName;
        e->ErrorMessage = error;
        e->UserData = loading.UserData;
        events->Fire(this, e);
    }
}

void EntityComponent::OnAssetLoaded(int entityId, Loading& loading, engine::GameObject* original, float duration) {
    if (!original) {
        FireFailure(entityId, loading, kNotATemplate);
        return;
    }
    // Searched by name again because ShowEntity made its check before the load began, and Shutdown
    // empties the group table.
    auto group = m_Groups.find(loading.GroupName);
    if (group == m_Groups.end()) {
        FireFailure(entityId, loading, "Entity group is gone.");
        return;
    }
    engine::GameObject* instance = nullptr;
    EntityLogic* logic = nullptr;
    std::vector<EntityInstance>& kept = group->second.Instances;
    // Both the asset and the logic type must match, since a kept object already carries its logic
    // component. Both references must also still be alive, as the object may have been deleted
    // while it was idle.
    auto reusable = std::find_if(kept.begin(), kept.end(), [&](const EntityInstance& candidate) {
        return candidate.AssetName == loading.AssetName && candidate.LogicTypeName == loading.LogicTypeName &&
               candidate.Handle && candidate.Logic;
    });
    const bool reused = reusable != kept.end();
    if (reused) {
        instance = reusable->Handle.Get();
        logic = reusable->Logic.Get();
        // Erased only after both pointers are read, as erasing invalidates the iterator. Leaving
        // the entry in place would let a second entity be given the same object.
        kept.erase(reusable);
    } else {
        std::tie(instance, logic) =
            InstantiateWithLogic<EntityLogic>(original, GroupTransform(group->second), loading.Logic);
    }
    if (!logic) {
        FireFailure(entityId, loading, "Can not make entity logic '" + loading.LogicTypeName + "'.");
        return;
    }
    auto entity = std::make_shared<Entity>();
    entity->m_Id = entityId;
    entity->m_EntityAssetName = loading.AssetName;
    entity->m_EntityGroupName = loading.GroupName;
    entity->m_LogicTypeName = loading.LogicTypeName;
    entity->m_Handle = instance;
    entity->m_Logic = logic;
    // A raw back pointer to the record. Hide sets it to null, and FrameworkUpdate compares it with
    // the record to see whether the logic still belongs to that entity.
    logic->m_Entity = entity.get();
    logic->m_Id = entityId;
    // The record and the group's id list are filled in before the callbacks below, so OnInit and
    // OnShow can already find the entity by its id.
    m_Entities.emplace(entityId, entity);
    group->second.EntityIds.push_back(entityId);
    // OnInit runs once for an instance, OnShow each time it is shown: an instance shown, kept and
    // shown again gets one OnInit and two OnShow calls.
    if (!reused) {
        logic->OnInit(loading.UserData);
    }
    logic->OnShow(loading.UserData);
    if (auto* events = Events()) {
        auto e = std::make_shared<ShowEntitySuccessEventArgs>();
        e->Entity = entity;
        e->EntityLogicType = loading.LogicTypeName;
        e->Duration = duration;
        // Moved out only here, after OnInit and OnShow have read it.
        e->UserData = std::move(loading.UserData);
        events->Fire(this, e);
    }
}

void EntityComponent::HideEntity(int entityId, std::any userData) {
    // Erasing the record is what cancels a pending load. Nothing was shown yet, so neither OnHide
    // nor the hide event follows.
    if (m_Loading.erase(entityId) != 0) {
        return;
    }
    if (!HasEntity(entityId)) {
        engine::Log::Warning("Can not find entity '" + std::to_string(entityId) + "'.");
        return;
    }
    Hide(entityId, false, std::move(userData), true);
}

// Common path of normal hiding and Shutdown. With isShutdown the object is destroyed and not kept,
// and OnHide is told so; fireEvent decides whether the completion event is sent, for the children
// as well.
void EntityComponent::Hide(int entityId, bool isShutdown, std::any userData, bool fireEvent) {
    auto found = m_Entities.find(entityId);
    if (found == m_Entities.end()) {
        return;
    }
    // Keeps the record alive after it leaves m_Entities, since its names, handle and logic are
    // still read below.
    std::shared_ptr<Entity> entity = found->second;
    // Children go first, so none is left attached to a hidden parent.
    std::vector<int> children;
    // Collected first, because hiding a child erases its link from m_Parents and would upset a
    // loop running over that table.
    for (const auto& [child, parent] : m_Parents) {
        if (parent == entityId) {
            children.push_back(child);
        }
    }
    // With 3 below 2 and 2 below 1, hiding 1 completes 3 first, then 2, then 1.
    for (int child : children) {
        Hide(child, isShutdown, userData, fireEvent);
    }
    if (m_Parents.count(entityId) != 0) {
        // Done while the entity is still in m_Entities, because DetachEntity looks it up there to
        // move its object and call its logic.
        DetachEntity(entityId, userData);
    }
    m_Entities.erase(found);
    if (EntityLogic* logic = entity->Logic()) {
        // During OnHide the logic can still reach its record, although a lookup by id no longer
        // finds it; the back pointer is cleared afterwards.
        logic->OnHide(isShutdown, userData);
        logic->m_Entity = nullptr;
    }
    auto group = m_Groups.find(entity->EntityGroupName());
    if (group != m_Groups.end()) {
        std::erase(group->second.EntityIds, entityId);
    }
    if (isShutdown) {
        if (engine::GameObject* object = entity->Handle()) {
            engine::Object::Destroy(object);
        }
    } else {
        Recycle(*entity);
    }
    if (fireEvent) {
        if (auto* events = Events()) {
            auto e = std::make_shared<HideEntityCompleteEventArgs>();
            e->EntityId = entityId;
            e->EntityAssetName = entity->EntityAssetName();
            e->EntityGroupName = entity->EntityGroupName();
            e->UserData = std::move(userData);
            events->Fire(this, e);
        }
    }
}

void EntityComponent::Recycle(const Entity& entity) {
    engine::GameObject* object = entity.Handle();
    if (!object) {
        return;
    }
    auto group = m_Groups.find(entity.EntityGroupName());
    // A capacity of 0 or less turns keeping off for the group. An object whose logic is gone
    // cannot be reused either, so it is destroyed too.
    if (group == m_Groups.end() || group->second.InstanceCapacity <= 0 || !entity.Logic()) {
        engine::Object::Destroy(object);
        return;
    }
    object->SetActive(false);
    object->GetTransform()->SetParent(GroupTransform(group->second), false);
    std::vector<EntityInstance>& kept = group->second.Instances;
    kept.push_back({entity.EntityAssetName(), entity.m_LogicTypeName, object, entity.Logic(), 0.0f});
    // New instances go to the back, so the front has been kept longest: with capacity 2, adding C
    // to A and B releases A.
    while (static_cast<int>(kept.size()) > group->second.InstanceCapacity) {
        Release(kept.front());
        kept.erase(kept.begin());
    }
}

// Destroys the object only; taking the entry out of the group's list is left to the caller.
void EntityComponent::Release(const EntityInstance& instance) {
    if (engine::GameObject* object = instance.Handle.Get()) {
        engine::Object::Destroy(object);
    }
}

void EntityComponent::HideAllLoadingEntities() {
    m_Loading.clear();
}

void EntityComponent::HideAllLoadedEntities() {
    // Starts again from the beginning each time, since one Hide may remove several entries when
    // the entity has children.
    while (!m_Entities.empty()) {
        Hide(m_Entities.begin()->first, false, {}, true);
    }
}

Entity* EntityComponent::GetEntity(int entityId) const {
    auto found = m_Entities.find(entityId);
    return found == m_Entities.end() ? nullptr : found->second.get();
}

// Shares ownership, so the record outlives hiding; the pointer from GetEntity lasts only as long
// as something still holds the record.
std::shared_ptr<Entity> EntityComponent::GetEntityShared(int entityId) const {
    auto found = m_Entities.find(entityId);
    return found == m_Entities.end() ? nullptr : found->second;
}

std::vector<Entity*> EntityComponent::GetAllLoadedEntities() const {
    std::vector<Entity*> entities;
    for (const auto& [id, entity] : m_Entities) {
        entities.push_back(entity.get());
    }
    return entities;
}

std::vector<int> EntityComponent::GetAllLoadingEntityIds() const {
    std::vector<int> ids;
    for (const auto& [id, loading] : m_Loading) {
        ids.push_back(id);
    }
    return ids;
}

bool EntityComponent::AttachEntity(int childEntityId, int parentEntityId, const std::string& parentTransformPath,
                                   std::any userData) {
    Entity* child = GetEntity(childEntityId);
    Entity* parent = GetEntity(parentEntityId);
    if (!child || !parent || childEntityId == parentEntityId || !child->Handle() || !parent->Handle()) {
        engine::Log::Error("Can not attach entity '" + std::to_string(childEntityId) + "' to '" +
                           std::to_string(parentEntityId) + "'.");
        return false;
    }
    // Climbs from the new parent to the top, where 0 stands for no parent. With 3 below 2 and 2
    // below 1, attaching 1 to 3 visits 3, 2 and 1 and is refused; a cycle would make this walk and
    // the recursion in Hide endless.
    for (int at = parentEntityId; at != 0; at = GetParentEntityId(at)) {
        if (at == childEntityId) {
            engine::Log::Error("Can not attach an entity below itself.");
            return false;
        }
    }
    // An entity has one parent at a time, so the old parent gets its OnDetached before the new one
    // gets OnAttached.
    if (m_Parents.count(childEntityId) != 0) {
        DetachEntity(childEntityId, userData);
    }
    engine::Transform* target = parent->Handle()->GetTransform();
    if (!parentTransformPath.empty()) {
        target = target->Find(parentTransformPath);
        if (!target) {
            engine::Log::Error("Can not find transform '" + parentTransformPath + "' below entity.");
            return false;
        }
    }
    // Recorded before the callbacks, so GetParentEntityId already answers with the new parent
    // inside them.
    m_Parents[childEntityId] = parentEntityId;
    child->Handle()->GetTransform()->SetParent(target, false);
    if (parent->Logic()) {
        parent->Logic()->OnAttached(child->Logic(), target, userData);
    }
    if (child->Logic()) {
        child->Logic()->OnAttachTo(parent->Logic(), target, userData);
    }
    return true;
}

bool EntityComponent::DetachEntity(int childEntityId, std::any userData) {
    auto link = m_Parents.find(childEntityId);
    if (link == m_Parents.end()) {
        return false;
    }
    Entity* child = GetEntity(childEntityId);
    Entity* parent = GetEntity(link->second);
    // Both ends are looked up before the link goes, as erasing invalidates it. Inside the
    // callbacks below the child already counts as having no parent.
    m_Parents.erase(link);
    if (child && child->Handle()) {
        auto group = m_Groups.find(child->EntityGroupName());
        child->Handle()->GetTransform()->SetParent(group != m_Groups.end() ? GroupTransform(group->second) : nullptr);
    }
    // Either end may have lost its record or logic; the one that remains is still told, with null
    // for the other.
    if (parent && parent->Logic()) {
        parent->Logic()->OnDetached(child ? child->Logic() : nullptr, userData);
    }
    if (child && child->Logic()) {
        child->Logic()->OnDetachFrom(parent ? parent->Logic() : nullptr, userData);
    }
    return true;
}

int EntityComponent::GetParentEntityId(int childEntityId) const {
    auto link = m_Parents.find(childEntityId);
    return link == m_Parents.end() ? 0 : link->second;
}

void EntityComponent::FrameworkUpdate(float elapseSeconds, float realElapseSeconds) {
    for (auto& entry : m_Groups) {
        EntityGroup& group = entry.second;
        for (EntityInstance& instance : group.Instances) {
            // Real time, so kept instances go on ageing while the game speed is 0.
            instance.IdleSeconds += realElapseSeconds;
        }
        group.AutoReleaseElapsed += realElapseSeconds;
        if (group.AutoReleaseElapsed < group.InstanceAutoReleaseInterval) {
            continue;
        }
        // Expiry is only checked once per interval, so release can come late. With an interval of
        // 10 and an expiry of 15, an instance kept just after one check has about 10 idle seconds
        // at the next and stays, then about 20 at the one after and goes.
        group.AutoReleaseElapsed = 0.0f;
        // Copied out: clang 14 cannot capture a structured binding.
        const float expireTime = group.InstanceExpireTime;
        std::erase_if(group.Instances, [expireTime](const EntityInstance& instance) {
            // An instance whose object went with its scene is dropped as well.
            if (instance.Handle && instance.IdleSeconds < expireTime) {
                return false;
            }
            Release(instance);
            return true;
        });
    }
    // Entities of higher-priority groups update first; within a priority, by id.
    std::vector<std::pair<int, std::shared_ptr<Entity>>> shown;
    // The copied shared pointers keep each record valid through the round, even if an update hides
    // its entity. An entity whose group is not found counts as priority 0.
    for (const auto& [id, entity] : m_Entities) {
        const EntityGroup* group = GetEntityGroup(entity->EntityGroupName());
        shown.emplace_back(group ? group->InstancePriority : 0, entity);
    }
    // Descending, unlike the registry's component order, where the lower priority runs first.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [priority, entity] : shown) {
        // An update may hide other entities.
        EntityLogic* logic = entity->Logic();
        // A hidden entity's logic has a null back pointer, and one reused during this round points
        // at a new record, so neither is updated through the old one.
        if (logic && logic->GetEntity() == entity.get()) {
            logic->OnUpdate(elapseSeconds, realElapseSeconds);
        }
    }
}

void EntityComponent::Shutdown() {
    // Dropped before the entities are hidden, so loads still under way lose their records without
    // a failure event.
    m_Loading.clear();
    while (!m_Entities.empty()) {
        // Hides with isShutdown set and events off: the objects are destroyed and not added to the
        // kept instances, which the next loop releases before the groups are cleared.
        Hide(m_Entities.begin()->first, true, {}, false);
    }
    for (const auto& [name, group] : m_Groups) {
        for (const EntityInstance& instance : group.Instances) {
            Release(instance);
        }
    }
    m_Parents.clear();
    m_Groups.clear();
}

} // namespace rb::framework
