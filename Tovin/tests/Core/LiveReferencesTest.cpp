/*
 * Checks the registry of live reference-counted objects: an address is in it from before the
 * object's constructor body until after its destructor body. Strong handles decide when that ends,
 * and weak ones merely observe it. The registry stores plain addresses without counting, so a
 * reused address is simply live again.
 */
#include <gtest/gtest.h>

#include <new>

#include "Tovin/Core/LiveReferences.h"
#include "Tovin/Core/Ref.h"

using namespace Tovin;

namespace {
    // Records whether it was live while its own constructor and destructor bodies ran.
    struct Probe : RefCounted {
        bool* LiveInDestructor;
        bool LiveInConstructor;

        // The RefCounted base is built before this body and destroyed after the destructor's, so
        // both bodies should find the object registered.
        explicit Probe(bool* liveInDestructor) : LiveInDestructor(liveInDestructor) { LiveInConstructor = LiveReferences::Contains(this); }
        ~Probe() override { *LiveInDestructor = LiveReferences::Contains(this); }
    };
}

TEST(LiveReferencesTest, ObjectIsLiveExactlyDuringItsLifetime)
{
    EXPECT_FALSE(LiveReferences::Contains(nullptr));

    bool liveInDestructor = false;
    // Kept for lookups after the object is gone and never dereferenced.
    const void* address = nullptr;
    {
        Ref<Probe> probe = Ref<Probe>::Create(&liveInDestructor);
        address = probe.Raw();
        EXPECT_TRUE(probe->LiveInConstructor);
        EXPECT_TRUE(LiveReferences::Contains(address));

        WeakRef<Probe> weak = probe;
        Ref<RefCounted> base = probe;
        // Two strong handles, probe and base; the weak one does not count.
        EXPECT_EQ(probe->GetRefCount(), 2u);
        probe = nullptr;
        EXPECT_TRUE(weak.IsValid()); // still held through the base handle
        base = nullptr;
        EXPECT_FALSE(weak.IsValid());
    }
    EXPECT_TRUE(liveInDestructor);
    EXPECT_FALSE(LiveReferences::Contains(address));
}

TEST(LiveReferencesTest, ReusedAddressIsLiveAgain)
{
    // Fixed storage guarantees that both objects get the same address, which the heap would not.
    // In return, the destructors have to be called by hand.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    bool liveInDestructor = false;

    Probe* first = new (storage) Probe(&liveInDestructor);
    first->~Probe();
    EXPECT_FALSE(LiveReferences::Contains(storage));

    Probe* second = new (storage) Probe(&liveInDestructor);
    EXPECT_TRUE(LiveReferences::Contains(storage));
    second->~Probe();
}

TEST(LiveReferencesTest, RepeatedOrUnknownRemovalChangesNothing)
{
    int other = 0;
    // The address was never added, so the call must do nothing.
    LiveReferences::Remove(&other);
    EXPECT_FALSE(LiveReferences::Contains(&other));

    LiveReferences::Add(&other);
    LiveReferences::Add(&other);
    LiveReferences::Remove(&other);
    EXPECT_FALSE(LiveReferences::Contains(&other)); // a set, not a count
    LiveReferences::Remove(&other);
    EXPECT_FALSE(LiveReferences::Contains(&other));
}
