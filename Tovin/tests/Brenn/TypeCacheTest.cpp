/*
 * Checks that the type cache adds a record for every create call, that lookups by id and by name
 * return the newest of them, and that clearing empties both lookups. The cache is reached through
 * a static getter, so the test clears it before and after its own work.
 */
#include <gtest/gtest.h>

#include "Brenn/Type.h"
#include "Brenn/TypeCache.h"
#include "FakeManagedFunctions.h"

using namespace Brenn;
using Brenn::Testing::FakeManaged;

TEST(BrennTypeCache, RecordsAreFoundByIdAndNameUntilClear)
{
    FakeManaged& fake = FakeManaged::Install();
    TypeCache& cache = TypeCache::Get();
    cache.Clear();
    // The name lookups below depend on this entry.
    fake.TypeNames[7] = "Game.Player";

    Type* first = cache.CreateType(Type(7));
    Type* second = cache.CreateType(Type(7));
    EXPECT_NE(first, second); // two creates, two records
    EXPECT_EQ(cache.GetRecordCount(), 2u);
    EXPECT_EQ(cache.GetTypeByID(7), second);
    EXPECT_EQ(cache.GetTypeByName("Game.Player"), second);
    EXPECT_EQ(&Type::FromId(7), second); // shares, stores nothing new
    EXPECT_EQ(cache.GetRecordCount(), 2u);

    cache.Clear();
    EXPECT_EQ(cache.GetTypeByID(7), nullptr);
    EXPECT_EQ(cache.GetTypeByName("Game.Player"), nullptr);
    EXPECT_EQ(cache.GetRecordCount(), 0u);
    cache.CreateType(Type(8));
    EXPECT_EQ(cache.GetRecordCount(), 1u); // starts again at index 0
    cache.Clear();
}
