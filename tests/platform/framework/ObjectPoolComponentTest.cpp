#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/objectpool/ObjectPoolComponent.h"

namespace rb::framework {
namespace {

struct Item {
    explicit Item(std::string name) : Name(std::move(name)) {}
    std::string Name;
};

// A pool whose released objects are named in `released`, holding a, b, c with a and b handed out.
ObjectPool<Item>* MakePool(ObjectPoolComponent& pools, const std::string& name, int capacity, float expireTime,
                           std::vector<std::string>& released) {
    ObjectPool<Item>* pool = pools.CreateObjectPool<Item>(name, capacity, expireTime);
    pool->OnRelease = [&released](Item& item) { released.push_back(item.Name); };
    for (const char* item : {"a", "b", "c"}) {
        pool->Register(std::make_shared<Item>(item), std::string(item) != "c");
    }
    return pool;
}

TEST(ObjectPoolComponentTest, SpawnHandsOutUnusedObjectsAndReleaseAllUnusedDropsOnlyThose) {
    ObjectPoolComponent pools;
    std::vector<std::string> released;
    ObjectPool<Item>* pool = MakePool(pools, "Items", -1, 0.0f, released);
    ObjectPool<Item>* other = MakePool(pools, "Others", -1, 0.0f, released);
    EXPECT_EQ(pools.CreateObjectPool<Item>("Items"), nullptr) << "names are unique";
    EXPECT_EQ(pools.GetObjectPool<Item>("Items"), pool);
    EXPECT_EQ(pools.GetObjectPool<int>("Items"), nullptr) << "a pool is found only as its own type";

    std::shared_ptr<Item> spawned = pool->Spawn();
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->Name, "c");
    EXPECT_EQ(pool->Spawn(), nullptr) << "everything is in use";
    EXPECT_TRUE(pool->Unspawn(spawned.get()));
    EXPECT_FALSE(pool->Unspawn(spawned.get())) << "already back";

    // Only c is unused in each pool; a and b stay in use and stay pooled.
    EXPECT_EQ(pools.ReleaseAllUnused(), 2);
    EXPECT_EQ(released, (std::vector<std::string>{"c", "c"}));
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(other->CanReleaseCount(), 0);
    EXPECT_EQ(pools.ReleaseAllUnused(), 0);
}

TEST(ObjectPoolComponentTest, CapacityAndExpireTimeReleaseIdleObjects) {
    ObjectPoolComponent pools;
    std::vector<std::string> released;
    ObjectPool<Item>* pool = pools.CreateObjectPool<Item>("Items", 2, 10.0f);
    pool->OnRelease = [&released](Item& item) { released.push_back(item.Name); };
    auto a = std::make_shared<Item>("a");
    auto b = std::make_shared<Item>("b");
    pool->Register(a, true);
    pool->Register(b, true);
    pool->Register(std::make_shared<Item>("c"), false);
    // Three objects in a pool of two: the unused one goes at once.
    EXPECT_EQ(released, (std::vector<std::string>{"c"}));

    pool->Unspawn(a.get());
    pools.FrameworkUpdate(0, 6.0f);
    pool->Unspawn(b.get());
    // Game time does not age them; real time does.
    pools.FrameworkUpdate(100.0f, 0);
    EXPECT_EQ(released.size(), 1u);
    pools.FrameworkUpdate(0, 4.0f);
    EXPECT_EQ(released, (std::vector<std::string>{"c", "a"})) << "a has idled 10 s, b only 4 s";
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->Spawn(), b);
    pools.FrameworkUpdate(0, 60.0f);
    EXPECT_EQ(pool->Count(), 1) << "objects in use never expire";
}

} // namespace
} // namespace rb::framework
