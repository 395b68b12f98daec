/*
 * Holds objects in one vector, each with a spawned flag and an idle time. Register and Unspawn
 * both finish in Trim, which cuts the pool back towards its capacity, while Update ages the unused
 * entries and drops those past the expire time. Spawned entries are skipped by all of these
 * removals, so the pool can stay above its capacity while its objects are in use.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/objectpool/ObjectPoolBase.h"

namespace rb::framework {

// Reusable objects of one type. Spawn hands out an unused object (or null when none is free: the caller makes
// one and registers it spawned); Unspawn gives it back. Unused objects beyond the capacity, or idle past the
// expire time, are released (destroyed with the release callback, if any).
template <class T>
class ObjectPool : public ObjectPoolBase {
public:
    ObjectPool(std::string name, int capacity, float expireTime)
        : ObjectPoolBase(std::move(name)), m_Capacity(capacity), m_ExpireTime(expireTime) {}

    std::function<void(T&)> OnRelease;

    void Register(std::shared_ptr<T> object, bool spawned) {
        m_Items.push_back({std::move(object), spawned, 0.0f});
        Trim();
    }
    std::shared_ptr<T> Spawn() {
        for (Item& item : m_Items) {
            if (!item.Spawned) {
                item.Spawned = true;
                return item.Object;
            }
        }
        return nullptr;
    }
    bool Unspawn(const T* object) {
        for (Item& item : m_Items) {
            if (item.Object.get() == object && item.Spawned) {
                item.Spawned = false;
                item.Idle = 0.0f;
                // Trim may erase this very entry, which leaves item and the loop's iterators
                // invalid, so the method returns without touching them again.
                Trim();
                return true;
            }
        }
        return false;
    }

    int Count() const override { return static_cast<int>(m_Items.size()); }
    int CanReleaseCount() const override {
        return static_cast<int>(
            std::count_if(m_Items.begin(), m_Items.end(), [](const Item& i) { return !i.Spawned; }));
    }
    int ReleaseAllUnused() override {
        return Release([](const Item& item) { return !item.Spawned; });
    }
    void Update(float realElapseSeconds) override {
        for (Item& item : m_Items) {
            if (!item.Spawned) {
                item.Idle += realElapseSeconds;
            }
        }
        if (m_ExpireTime > 0.0f) {
            // Unspawn sets Idle back to zero, so only the current unused stretch counts. With an
            // expire time of 5, an object idle for exactly 5 seconds goes.
            Release([this](const Item& item) { return !item.Spawned && item.Idle >= m_ExpireTime; });
        }
    }

private:
    struct Item {
        std::shared_ptr<T> Object;
        bool Spawned;
        float Idle;
    };

    template <class Pred>
    int Release(Pred pred) {
        int released = 0;
        for (auto it = m_Items.begin(); it != m_Items.end();) {
            if (pred(*it)) {
                if (OnRelease) {
                    OnRelease(*it->Object);
                }
                // The callback has already run, while the pool still held its reference; erase
                // then gives the iterator to the entry that moved into this place.
                it = m_Items.erase(it);
                ++released;
            } else {
                ++it;
            }
        }
        return released;
    }
    void Trim() {
        // With capacity 2 and three entries, two of them spawned, the unused one goes and the loop
        // stops at 2. With all three spawned nothing can go and the count stays 3.
        while (m_Capacity >= 0 && CanReleaseCount() > 0 && Count() > m_Capacity) {
            // Entries keep their registration order, so the earliest registered unused object goes
            // first, not the longest idle.
            auto unused = std::find_if(m_Items.begin(), m_Items.end(), [](const Item& i) { return !i.Spawned; });
            if (OnRelease) {
                OnRelease(*unused->Object);
            }
            m_Items.erase(unused);
        }
    }

    int m_Capacity;
    float m_ExpireTime;
    std::vector<Item> m_Items;
};

} // namespace rb::framework
