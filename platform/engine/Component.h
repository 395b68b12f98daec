#pragma once

#include "engine/Object.h"

#include <string>

namespace rb::engine {

class GameObject;
class Transform;

// Something attached to a game object. The object owns its components; they are deleted with it or, when
// destroyed alone, at the end of the frame.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}
    Component& operator=(const Component&) { return *this; } // NOLINT(bugprone-unhandled-self-assignment)
    ~Component() override = default;

    GameObject* GetGameObject() const { return m_GameObject; }
    Transform* GetTransform() const;
    const std::string& Name() const;
    const std::string& Tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Called once, when the object is first active in a live scene (after every authored field is set).
    virtual void Awake() {}
    // Called before deletion, for components that were awoken.
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* m_GameObject = nullptr;
    bool m_bAwoken = false;
};

} // namespace rb::engine
