/*
 * Checks who owns a managed handle and how often the managed side is asked for a type. The fake
 * records each managed call as text, so the tests compare the exact calls and their order, and
 * handles are plain numbers made by Handle.
 */
#include <gtest/gtest.h>

#include "Brenn/ManagedObject.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCache.h"
#include "FakeManagedFunctions.h"

using namespace Brenn;
using Brenn::Testing::FakeManaged;

namespace {

void* Handle(intptr_t value) { return reinterpret_cast<void*>(value); }

}

TEST(BrennManagedObject, CopiesAndAssignmentsReleaseTheHeldHandleFirst)
{
    FakeManaged& fake = FakeManaged::Install();
    {
        ManagedObject empty;
        ManagedObject copy(empty);
        EXPECT_FALSE(copy.IsValid());
        EXPECT_TRUE(fake.Calls.empty()); // nothing to copy, no managed call

        ManagedObject a(Handle(1), nullptr);
        // Without a self check this would destroy handle 1 and then copy from it.
        a = a; // self copy-assign
        EXPECT_TRUE(fake.Calls.empty());

        ManagedObject b(Handle(2), nullptr);
        b = a;
        // The held handle goes first, then the source is copied; the fake hands out 0x100 for the
        // copy.
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"DestroyObject 2", "CopyObject 1"}));
        EXPECT_EQ(b.GetHandle(), Handle(0x100));

        fake.Calls.clear();
        ManagedObject c(Handle(3), nullptr);
        c = std::move(a);
        // A move takes over handle 1 itself, so there is no CopyObject call.
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"DestroyObject 3"}));
        EXPECT_EQ(c.GetHandle(), Handle(1));
        EXPECT_FALSE(a.IsValid());

        fake.Calls.clear();
    }
    // b (0x100) and c (1) give their handles back; the moved-from a and the empty ones make no call.
    EXPECT_EQ(fake.Calls, (std::vector<std::string>{"DestroyObject 1", "DestroyObject 256"}));
}

TEST(BrennManagedObject, TypeIsAskedOnceAndSharedThroughTheCache)
{
    FakeManaged& fake = FakeManaged::Install();
    // The cache is shared by the process, so leftover records would spoil the count below.
    TypeCache::Get().Clear();
    fake.TypeNames[42] = "Game.Enemy";

    std::vector<ManagedObject> objects;
    for (intptr_t i = 1; i <= 1000; ++i) {
        fake.ObjectTypes[Handle(i)] = 42;
        objects.emplace_back(Handle(i), nullptr);
    }
    for (ManagedObject& object : objects) {
        EXPECT_EQ(object.GetType().GetId(), 42);
        // The second call has to use the remembered type: 2000 calls, 1000 questions.
        object.GetType();
    }
    EXPECT_EQ(TypeCache::Get().GetRecordCount(), 1u); // a thousand objects of one class: one record
    EXPECT_EQ(std::count(fake.Calls.begin(), fake.Calls.end(), "GetObjectTypeId"), 1000);

    ManagedObject empty;
    EXPECT_EQ(empty.GetType().GetId(), -1);
    objects.clear();
    TypeCache::Get().Clear();
}
