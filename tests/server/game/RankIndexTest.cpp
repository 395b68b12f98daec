#include "server/game/RankIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace rb::server::test {
namespace {

// The index against the plain answer: every named stock sorted by price then id, and a search that scans
// them all, while names and prices change at random.
TEST(RankIndex, PagesRanksAndSearchesMatchAScanOfTheWholeBoard) {
    Roster roster;
    RankIndex index(roster);
    std::map<uint64_t, double> prices;
    std::mt19937 rng(7);
    // Short names from few letters, so that keys repeat, pieces are shared and prices tie.
    const std::vector<std::string> letters = {"a", "b", "ab", "玩", "家", "1"};
    auto randomName = [&] {
        std::string name;
        for (int i = std::uniform_int_distribution<int>(1, 4)(rng); i > 0; --i) {
            name += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(rng)];
        }
        return name + std::to_string(rng() % 50);
    };
    auto price = [&] { return 10.0 + static_cast<double>(rng() % 5); };
    for (uint64_t id = 1; id <= 300; ++id) {
        ServerPlayer p;
        p.Rec.Id = id;
        p.Rec.UserKey = "u" + std::to_string(id);
        ServerPlayer& added = roster.Add(std::move(p));
        if (id % 4 != 0) { // some stay unnamed and off the board
            roster.Rename(added, randomName());
            prices[id] = price();
            index.Add(id, prices[id]);
        }
    }
    auto board = [&] {
        std::vector<std::pair<double, uint64_t>> all;
        for (const auto& [id, p] : prices) {
            all.push_back({-p, id});
        }
        std::sort(all.begin(), all.end());
        std::vector<uint64_t> ids;
        for (const auto& [p, id] : all) {
            ids.push_back(id);
        }
        return ids;
    };
    using Found = std::vector<std::pair<uint64_t, uint32_t>>;
    auto collect = [](auto call) {
        Found found;
        call([&](uint64_t id, uint32_t rank) { found.push_back({id, rank}); });
        return found;
    };
    const std::vector<std::string> keys = {"a", "b", "1", "ab", "ba", "玩", "玩家", "家1", "\xE7", "a1", "zz", "b3"};
    for (int round = 0; round < 200; ++round) {
        const uint64_t id = 1 + rng() % 300;
        if (prices.count(id) != 0) {
            if (rng() % 3 == 0) {
                ServerPlayer& p = *roster.Find(id);
                const std::string old = p.Rec.Name;
                roster.Rename(p, randomName());
                index.Rename(id, prices[id], old);
            } else {
                const double now = price();
                index.Reprice(id, prices[id], now);
                prices[id] = now;
            }
        }
        const auto order = board();
        ASSERT_EQ(index.Size(), order.size());
        for (const std::string& key : keys) {
            Found want;
            for (size_t i = 0; i < order.size() && want.size() < 10; ++i) {
                if (roster.NameOf(order[i]).find(key) != std::string::npos) {
                    want.push_back({order[i], static_cast<uint32_t>(i + 1)});
                }
            }
            ASSERT_EQ(collect([&](auto v) { index.Search(key, 10, v); }), want) << key << " in round " << round;
        }
        const uint32_t first = 1 + static_cast<uint32_t>(rng() % order.size());
        Found page;
        for (uint32_t r = first; r < first + 10 && r <= order.size(); ++r) {
            page.push_back({order[r - 1], r});
        }
        ASSERT_EQ(collect([&](auto v) { index.Page(first, 10, v); }), page);
        const uint64_t someone = order[rng() % order.size()];
        EXPECT_EQ(index.RankOf(someone, prices[someone]),
                  static_cast<uint32_t>(std::find(order.begin(), order.end(), someone) - order.begin() + 1));
    }
    EXPECT_EQ(index.RankOf(4, 10.0), std::nullopt) << "an unnamed player";
    EXPECT_TRUE(collect([&](auto v) { index.Search("", 10, v); }).empty());
}

} // namespace
} // namespace rb::server::test
