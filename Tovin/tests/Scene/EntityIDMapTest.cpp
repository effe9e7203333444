#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "Tovin/Scene/EntityIDMap.h"

using namespace Tovin;

namespace {

Entity Handle(uint32_t value) { return Entity(value, nullptr); }

// The map against the standard one through a long run of inserts, removals and look-ups. Keys come from a
// small range, so runs of neighbouring slots form, wrap around the table's end and are cut by removals.
void CheckAgainstStandardMap(uint64_t seed, uint64_t keyRange)
{
    std::mt19937_64 random(seed);
    EntityIDMap map;
    std::unordered_map<uint64_t, uint32_t> expected;
    for (int step = 0; step < 20000; step++) {
        const uint64_t key = random() % keyRange;
        switch (random() % 4) {
        case 0:
        case 1: {
            const uint32_t value = uint32_t(random() & 0xFFFFF);
            const bool inserted = map.try_emplace(key, Handle(value)).second;
            ASSERT_EQ(inserted, expected.try_emplace(key, value).second) << "step " << step;
            break;
        }
        case 2:
            ASSERT_EQ(map.erase(key), expected.erase(key)) << "step " << step;
            break;
        default:
            ASSERT_EQ(map.contains(key), expected.contains(key)) << "step " << step;
        }
        ASSERT_EQ(map.size(), expected.size());
    }
    for (const auto& [key, value] : expected)
        ASSERT_EQ(map.Get(key).GetHandle(), value) << key;
    size_t visited = 0;
    for (const auto& [key, entity] : map) {
        ASSERT_TRUE(expected.contains(key));
        ASSERT_EQ(entity.GetHandle(), expected.at(key));
        visited++;
    }
    EXPECT_EQ(visited, expected.size());
}

} // namespace

TEST(EntityIDMap, MatchesTheStandardMapThroughInsertsAndRemovals)
{
    struct Case {
        uint64_t Seed, KeyRange;
    };
    // A range near the table size keeps it densely run-filled; a wide one gives sparse random keys.
    for (const Case& c : {Case{1, 40}, Case{2, 300}, Case{3, 5000}, Case{4, UINT64_MAX}}) {
        SCOPED_TRACE(c.KeyRange);
        CheckAgainstStandardMap(c.Seed, c.KeyRange);
    }
}

TEST(EntityIDMap, AnswersAsTheStandardMapDoes)
{
    EntityIDMap map;
    EXPECT_FALSE(map.contains(0));
    EXPECT_EQ(map.find(7), map.end());
    EXPECT_FALSE(map.Get(7).GetScene());
    EXPECT_THROW((void)map.at(7), std::out_of_range);

    map[0] = Handle(5); // UUID 0 is a key like any other
    EXPECT_TRUE(map.contains(0));
    EXPECT_EQ(map.at(0).GetHandle(), 5u);
    EXPECT_EQ(map[9].GetHandle(), NullEntity); // made null when absent
    EXPECT_EQ(map.size(), 2u);

    auto [it, inserted] = map.try_emplace(0, Handle(6));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(it->second.GetHandle(), 5u);
    it->second = Handle(6);
    EXPECT_EQ(map.Get(0).GetHandle(), 6u);

    EntityIDMap copy = map;
    map.erase(map.find(0));
    EXPECT_FALSE(map.contains(0));
    EXPECT_EQ(copy.Get(0).GetHandle(), 6u);
    EXPECT_EQ(copy.size(), 2u);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
}
