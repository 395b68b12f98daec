/*
 * Creates game objects, searches them, and keeps their component slots, transform links and cached
 * hierarchy flags in step. Create hands the object to World, which owns it, then attaches the
 * transform as the first slot; components added later go through the same AttachComponent, which
 * also tells World about them. Changes to the slots empty m_Lookups, the remembered answers of
 * GetComponent. Searches run over World's object list and pass over objects that are not live or
 * are doomed.
 */
#include "engine/GameObject.h"

#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

#include <algorithm>

namespace rb::engine {

GameObject::GameObject(std::string name) : m_Name(std::move(name)) {
    static std::uint64_t made = 0;
    m_CreationOrder = ++made;
}

GameObject::~GameObject() {
    // Components may look at their object while they go; the transform goes last.
    while (m_Components.size() > 1) {
        // A component's destructor may call GetComponent and fill the cache again, so it is
        // emptied before each removal and not just once.
        m_Lookups.clear();
        m_Components.pop_back();
    }
    m_Lookups.clear();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto& world = World::Get();
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* object = world.Adopt(std::move(owned));
    auto transform = std::make_unique<Transform>();
    object->m_Transform = transform.get();
    object->AttachComponent(std::move(transform), nullptr);
    if (parent != nullptr) {
        // Liveness is copied because IsLive does not walk up the tree. The child's own scene
        // handle stays 0, as SceneHandle reads the root's.
        object->m_bLive = parent->GetGameObject()->IsLive();
        object->m_Transform->SetParent(parent, false);
    } else {
        // A root made while World is building is not live and belongs to no scene.
        object->m_bLive = !world.IsBuilding();
        object->m_SceneHandle = object->m_bLive ? world.ActiveScene() : 0;
    }
    return object;
}

GameObject* GameObject::CreateUI(const std::string& name, Transform* parent) {
    GameObject* object = Create(name, parent);
    object->MakeRectTransform();
    return object;
}

namespace {

GameObject* FindInRoots(const std::string& path) {
    // For "Root/Child/Leaf" the root name is "Root" and Transform::Find gets "Child/Leaf". Without
    // a slash, npos makes substr take the whole path.
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (const auto& object : World::Get().Objects()) {
        if (object->GetTransform()->Parent() != nullptr || !object->IsLive() || object->IsDestroying() ||
            object->Name() != rootName) {
            continue;
        }
        GameObject* found = object.get();
        if (slash != std::string::npos) {
            Transform* child = object->GetTransform()->Find(std::string_view(path).substr(slash + 1));
            found = child != nullptr ? child->GetGameObject() : nullptr;
        }
        // Several roots may share a name, so a missing, inactive or doomed match moves the search
        // on to the next root instead of ending it.
        if (found != nullptr && found->ActiveInHierarchy() && !World::Doomed(*found)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void GameObject::ForEachLive(bool includeInactive, const std::function<bool(GameObject&)>& visit) {
    auto& objects = World::Get().Objects();
    // Visitors may create objects; those wait for the next search.
    const std::size_t count = objects.size();
    // Walked by index, since a visitor that creates objects can move the list's storage. The list
    // must not shrink during the walk, because count is fixed beforehand.
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& object = *objects[i];
        if (!object.IsLive() || World::Doomed(object) || (!includeInactive && !object.ActiveInHierarchy())) {
            continue;
        }
        if (!visit(object)) {
            return;
        }
    }
}

GameObject* GameObject::Find(const std::string& path) {
    return FindInRoots(path);
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    ForEachLive(false, [&](GameObject& object) {
        found = object.CompareTag(tag) ? &object : nullptr;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> found;
    ForEachLive(false, [&](GameObject& object) {
        if (object.CompareTag(tag)) {
            found.push_back(&object);
        }
        return true;
    });
    return found;
}

void GameObject::SetActive(bool active) {
    if (m_bActiveSelf == active) {
        return;
    }
    m_bActiveSelf = active;
    // The whole subtree gets its new flags before World::Sync, so whatever that runs reads the new
    // state.
    RefreshHierarchyFlags();
    World::Get().Sync(*this);
}

void GameObject::RefreshHierarchyFlags() {
    const Transform* parent = m_Transform->Parent();
    const GameObject* above = parent != nullptr ? parent->GetGameObject() : nullptr;
    // Relies on the parent's flags being current, hence the top-down order. An object with
    // m_bActiveSelf true under an inactive parent gets false here, and true again once the parent
    // is reactivated, without its own setting changing.
    m_bActiveInHierarchy = m_bActiveSelf && (above == nullptr || above->m_bActiveInHierarchy);
    m_bDoomedInHierarchy = IsDestroying() || (above != nullptr && above->m_bDoomedInHierarchy);
    for (Transform* child : m_Transform->Children()) {
        child->GetGameObject()->RefreshHierarchyFlags();
    }
}

int GameObject::SceneHandle() const {
    const Transform* root = m_Transform;
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    return root->GetGameObject()->m_SceneHandle;
}

RectTransform* GameObject::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(m_Transform);
}

RectTransform* GameObject::MakeRectTransform() {
    if (auto* rect = GetRectTransform()) {
        return rect;
    }
    auto rect = std::make_unique<RectTransform>(*m_Transform);
    RectTransform* raw = rect.get();
    raw->m_GameObject = this;
    raw->m_Parent = m_Transform->m_Parent;
    raw->m_Children = m_Transform->m_Children;
    // Replacing the entry in place keeps the object's position among its siblings.
    if (raw->m_Parent != nullptr) {
        std::replace(raw->m_Parent->m_Children.begin(), raw->m_Parent->m_Children.end(), m_Transform,
                     static_cast<Transform*>(raw));
    }
    for (Transform* child : raw->m_Children) {
        child->m_Parent = raw;
    }
    // The old transform gives up its links before it is deleted, so they belong to the new one
    // alone.
    m_Transform->m_Parent = nullptr;
    m_Transform->m_Children.clear();
    m_Transform = raw;
    m_Lookups.clear();
    // This assignment deletes the old transform, so a Transform pointer taken earlier is dead and
    // must be fetched again. The first slot is the one Create filled.
    m_Components.front().Component = std::move(rect);
    m_Lookups.clear();
    return raw;
}

std::vector<Component*> GameObject::Components() const {
    std::vector<Component*> components;
    components.reserve(m_Components.size());
    for (const auto& slot : m_Components) {
        components.push_back(slot.Component.get());
    }
    return components;
}

Component* GameObject::AddComponent(std::unique_ptr<rb::engine::Component> component, Cloner cloner) {
    if (component == nullptr) {
        return nullptr;
    }
    // m_Transform refers to a single transform, so a second is refused. A refused component is
    // deleted on return, as this function owns it.
    if (dynamic_cast<Transform*>(component.get()) != nullptr) {
        Log::Error("AddComponent: " + m_Name + " already has its transform");
        return nullptr;
    }
    rb::engine::Component* raw = component.get();
    AttachComponent(std::move(component), cloner);
    return raw;
}

void GameObject::AttachComponent(std::unique_ptr<rb::engine::Component> component, Cloner cloner) {
    rb::engine::Component* raw = component.get();
    // Owner and slot are set before World hears of the component, so code it runs can already find
    // it through GetComponent.
    raw->m_GameObject = this;
    m_Components.push_back({std::move(component), cloner});
    // Null answers are remembered too, so adding a component must also drop them.
    m_Lookups.clear();
    auto& world = World::Get();
    if (auto* behaviour = dynamic_cast<Behaviour*>(raw)) {
        world.RegisterBehaviour(behaviour);
    }
    world.SyncComponent(*raw);
}

void GameObject::RemoveComponent(rb::engine::Component& component) {
    // Taken out before it is deleted, so its destructor finds neither it nor a stale answer.
    auto it = std::find_if(m_Components.begin(), m_Components.end(),
                           [&](const Slot& slot) { return slot.Component.get() == &component; });
    if (it == m_Components.end()) {
        return;
    }
    std::unique_ptr<rb::engine::Component> owned = std::move(it->Component);
    m_Components.erase(it);
    m_Lookups.clear();
    // The caller's reference is dead from here on.
    owned.reset();
    m_Lookups.clear();
}

void GameObject::WalkTree(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    // Only the starting object needs the hierarchy flag. Below it, each parent reached is already
    // known to be active, so a child's own flag is enough.
    if (!includeInactive && !ActiveInHierarchy()) {
        return;
    }
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* at = stack.back();
        stack.pop_back();
        if (!visit(*at)) {
            return;
        }
        const auto& children = at->m_Transform->Children();
        // Pushed in reverse so that the first sibling is popped first: for children A and B, A and
        // its whole subtree are visited before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const GameObject* child = (*it)->GetGameObject();
            if (includeInactive || child->m_bActiveSelf) {
                stack.push_back(child);
            }
        }
    }
}

} // namespace rb::engine
