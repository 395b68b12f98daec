#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace rb::engine {

class RectTransform;

// A named node of the scene. The engine owns every game object; an object owns its components. Create one
// with Create (live at once, callbacks fire) and remove it with Object::Destroy.
class GameObject final : public Object {
public:
    // A new object in the active scene, or under `parent` (then in the parent's scene).
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);
    // The same with a RectTransform, for UI.
    static GameObject* CreateUI(const std::string& name, Transform* parent = nullptr);

    // The first object of live scenes with this path of names ("Root/Child"), active ones only.
    static GameObject* Find(const std::string& path);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    // Visits live objects not being destroyed, in creation order, until the visitor answers false.
    static void ForEachLive(bool includeInactive, const std::function<bool(GameObject&)>& visit);

    // Makes a copy of `source` on `target` when a tree is cloned: copy-constructible types copy every field,
    // others start from their default state.
    using Cloner = Component* (*)(const Component& source, GameObject& target);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_Tag == tag; }

    bool ActiveSelf() const { return m_bActiveSelf; }
    bool ActiveInHierarchy() const { return m_bActiveInHierarchy; }
    void SetActive(bool active);
    // Live objects belong to a scene and get callbacks; templates (.mold assets) and trees under
    // construction are not live.
    bool IsLive() const { return m_bLive; }
    // The scene handle of the object's root (0 for templates).
    int SceneHandle() const;
    // Rises with each object made; roots are walked in this order.
    std::uint64_t CreationOrder() const { return m_CreationOrder; }

    Transform* GetTransform() const { return m_Transform; }
    // Null unless the object is a UI object.
    RectTransform* GetRectTransform() const;
    // Turns the plain transform into a RectTransform in place (same pose, children and parent).
    RectTransform* MakeRectTransform();

    // Components in the order they were added; the transform is first.
    std::vector<Component*> Components() const;
    // For components made elsewhere (the registry); without a cloner the component is left out of clones.
    Component* AddComponent(std::unique_ptr<Component> component, Cloner cloner = nullptr);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_base_of_v<Transform, T>,
                      "transforms come with the object");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component), &CloneAs<T>);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        // Per-frame code asks the same object for the same type again and again; the casts are done once
        // per type until the components change.
        const void* key = &kLookupKey<T>;
        for (const Lookup& lookup : m_Lookups) {
            if (lookup.Key == key) {
                return static_cast<T*>(lookup.Found);
            }
        }
        T* found = nullptr;
        for (const auto& slot : m_Components) {
            if ((found = dynamic_cast<T*>(slot.Component.get())) != nullptr) {
                break;
            }
        }
        m_Lookups.push_back({key, found});
        return found;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& slot : m_Components) {
            if (auto* match = dynamic_cast<T*>(slot.Component.get())) {
                found.push_back(match);
            }
        }
        return found;
    }

    // This object first, then its descendants depth first in sibling order; inactive objects are skipped
    // unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* result = nullptr;
        WalkTree(includeInactive, [&](const GameObject& object) {
            result = object.GetComponent<T>();
            return result == nullptr;
        });
        return result;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        WalkTree(includeInactive, [&](const GameObject& object) {
            for (T* match : object.GetComponents<T>()) {
                found.push_back(match);
            }
            return true;
        });
        return found;
    }

    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* at = m_Transform; at != nullptr; at = at->Parent()) {
            if (T* found = at->GetGameObject()->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

private:
    friend class World;
    friend class Transform;
    struct Slot {
        std::unique_ptr<rb::engine::Component> Component;
        Cloner Clone = nullptr;
    };
    // One answer of GetComponent: the type asked for (by the address of its key) and what was found, null
    // included, as the T* itself so that casts across to an interface stay right.
    struct Lookup {
        const void* Key;
        void* Found;
    };
    template <class T>
    static constexpr char kLookupKey = 0;

    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<rb::engine::Component> component, Cloner cloner);
    void RemoveComponent(rb::engine::Component& component);
    // Works the cached hierarchy flags out again for this object and its subtree, from the parent's; called
    // whenever an active flag, a parent or a destroy mark changes, so the per-frame checks read one flag
    // instead of walking up to the root.
    void RefreshHierarchyFlags();
    // Visits this object and its descendants until the visitor answers false.
    void WalkTree(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;

    template <class T>
    static rb::engine::Component* CloneAs(const rb::engine::Component& source, GameObject& target) {
        std::unique_ptr<T> copy;
        if constexpr (std::is_copy_constructible_v<T>) {
            copy = std::make_unique<T>(static_cast<const T&>(source));
        } else if constexpr (std::is_default_constructible_v<T>) {
            copy = std::make_unique<T>();
        } else {
            return nullptr;
        }
        T* raw = copy.get();
        target.AttachComponent(std::move(copy), &CloneAs<T>);
        return raw;
    }

    std::string m_Name;
    std::string m_Tag = "Untagged";
    bool m_bActiveSelf = true;
    // It and every ancestor are active.
    bool m_bActiveInHierarchy = true;
    // It or an ancestor is marked for destruction.
    bool m_bDoomedInHierarchy = false;
    bool m_bLive = false;
    int m_SceneHandle = 0;
    std::uint64_t m_CreationOrder = 0;
    Transform* m_Transform = nullptr;
    // Cleared whenever a component is added or removed; declared first so that it outlives the components.
    mutable std::vector<Lookup> m_Lookups;
    std::vector<Slot> m_Components;
};

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    T* result = nullptr;
    GameObject::ForEachLive(includeInactive, [&](GameObject& object) {
        if constexpr (std::is_same_v<T, GameObject>) {
            result = &object;
        } else {
            result = object.GetComponent<T>();
        }
        return result == nullptr;
    });
    return result;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> found;
    GameObject::ForEachLive(includeInactive, [&](GameObject& object) {
        if constexpr (std::is_same_v<T, GameObject>) {
            found.push_back(&object);
        } else {
            for (T* match : object.GetComponents<T>()) {
                found.push_back(match);
            }
        }
        return true;
    });
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_GameObject->GetComponentInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent() const {
    return m_GameObject->GetComponentInParent<T>();
}

} // namespace rb::engine
