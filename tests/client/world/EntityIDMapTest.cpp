/*
 * Checks that EntityIDMap hands out rising local ids and keeps the lookups in both directions
 * consistent through remapping, removal and clearing.
 */
#include <gtest/gtest.h>

#include "world/EntityIDMap.h"

namespace rb {
namespace {

TEST(EntityIDMap, LocalIdsCountUpAndAServerIdMappedAgainPointsAtItsNewestOne) {
    EntityIDMap::Init();
    EXPECT_EQ(EntityIDMap::GetNewID(std::uint64_t{900}), 1);
    EXPECT_EQ(EntityIDMap::GetNewID(std::uint64_t{900}), 2);
    EXPECT_EQ(EntityIDMap::GetNewID(), 3);
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{900}), 2);
    EXPECT_EQ(EntityIDMap::GetID(1), 900u);
    EXPECT_EQ(EntityIDMap::GetID(2), 900u);
    EXPECT_EQ(EntityIDMap::GetID(3), 0u);

    // Removing the newer unmaps the server id; the older local id keeps its own entry.
    EntityIDMap::RemoveID(2);
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{900}), 0);
    EXPECT_EQ(EntityIDMap::GetID(1), 900u);
    // 7 was never handed out, so removing it changes nothing. Removed numbers are not reused: the
    // next id is 4, not 2.
    EntityIDMap::RemoveID(7);
    EXPECT_EQ(EntityIDMap::GetNewID(std::uint64_t{901}), 4);

    EntityIDMap::Clear();
    EXPECT_EQ(EntityIDMap::GetID(1), 0u);
    EXPECT_EQ(EntityIDMap::GetNewID(std::uint64_t{5}), 1);
    // The map is static, so it is emptied for whichever test runs next.
    EntityIDMap::Clear();
}

} // namespace
} // namespace rb
