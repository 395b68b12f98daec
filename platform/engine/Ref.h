#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace rb::engine {

// A weak reference to a scene object or component: null once the engine has deleted it. Keep these (not raw
// pointers) in anything that outlives a frame. Until the end-of-frame deletion a destroyed object still
// answers (IsDestroying() tells).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_Ptr(object) {
        if (object != nullptr) {
            m_Life = object->LifeToken();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return m_Ptr != nullptr && !m_Life.expired() ? m_Ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset() {
        m_Ptr = nullptr;
        m_Life.reset();
    }

private:
    T* m_Ptr = nullptr;
    std::weak_ptr<const void> m_Life;
};

} // namespace rb::engine
