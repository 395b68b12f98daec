#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/FrameworkComponent.h"
#include "framework/objectpool/ObjectPool.h"

namespace rb::framework {

// Named object pools of any type.
class ObjectPoolComponent : public FrameworkComponent {
public:
    ObjectPoolComponent() = default;
    ~ObjectPoolComponent() override = default;

    // Null (logged) when the name is taken. A negative capacity is unbounded; an expire time of 0 keeps unused
    // objects until released.
    template <class T>
    ObjectPool<T>* CreateObjectPool(const std::string& name, int capacity = -1, float expireTime = 0.0f) {
        if (m_Pools.count(name) != 0) {
            LogTaken(name);
            return nullptr;
        }
        auto pool = std::make_unique<ObjectPool<T>>(name, capacity, expireTime);
        ObjectPool<T>* raw = pool.get();
        m_Pools.emplace(name, std::move(pool));
        return raw;
    }
    template <class T>
    ObjectPool<T>* GetObjectPool(const std::string& name) const {
        auto found = m_Pools.find(name);
        return found == m_Pools.end() ? nullptr : dynamic_cast<ObjectPool<T>*>(found->second.get());
    }
    bool HasObjectPool(const std::string& name) const { return m_Pools.count(name) != 0; }
    bool DestroyObjectPool(const std::string& name) { return m_Pools.erase(name) != 0; }
    int Count() const { return static_cast<int>(m_Pools.size()); }

    // Every pool drops every object not in use; answers how many went.
    int ReleaseAllUnused();

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override { m_Pools.clear(); }

private:
    static void LogTaken(const std::string& name);
    std::map<std::string, std::unique_ptr<ObjectPoolBase>> m_Pools;
};

} // namespace rb::framework
