#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace rb::engine {

class Component;
class GameObject;
class Transform;

// Base of everything that lives in the scene. Each object carries a lifetime token that dies with it, so a
// Ref<T> held anywhere turns null instead of dangling once the engine deletes the object.
class Object {
public:
    Object();
    // A copy is a new object: it gets its own token, never the original's.
    Object(const Object&);
    // Assignment keeps each object's own identity and token, so it copies nothing, itself included.
    Object& operator=(const Object&) { return *this; } // NOLINT(bugprone-unhandled-self-assignment)
    virtual ~Object();

    std::weak_ptr<const void> LifeToken() const { return m_Life; }

    // Marks the object (a game object with its whole subtree, or one component) for deletion at the end of
    // the frame, or after `delay` seconds of scaled time. It keeps working until then.
    static void Destroy(Object* object, float delay = 0.0f);
    template <class T>
    static void Destroy(T* object, float delay = 0.0f) {
        Destroy(static_cast<Object*>(object), delay);
    }

    // Clones a whole tree (components, children, references inside the tree remapped into the clone). The
    // clone keeps the original's local transform under `parent`, or is placed at a world pose.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    static GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                                   Transform* parent = nullptr);
    // Clones the component's object and answers the matching component of the clone.
    template <class T>
    static T* Instantiate(const T* original, Transform* parent = nullptr) {
        return static_cast<T*>(InstantiateComponent(original, parent));
    }

    // Components of type T on live objects (loaded scenes, not templates), in creation order; objects inactive
    // in the hierarchy only on request. Defined in GameObject.h.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // True once Destroy was called (and until the deletion); such objects get no more callbacks.
    bool IsDestroying() const { return m_bDestroying; }

private:
    friend class World;
    static Component* InstantiateComponent(const Component* original, Transform* parent);

    std::shared_ptr<const char> m_Life;
    bool m_bDestroying = false;
};

} // namespace rb::engine
