/*
 * Checks the reference-counted handle's conversions, partly at compile time and partly by counting
 * the handles on one object.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "Tovin/Core/Ref.h"

using namespace Tovin;

namespace {
    struct Base : RefCounted {};
    struct Derived : Base {};
    struct Other : RefCounted {};
}

// Taking a raw pointer is explicit; Refs convert only towards a base type.
static_assert(std::is_constructible_v<Ref<Base>, Base*> && !std::is_convertible_v<Base*, Ref<Base>>);
static_assert(std::is_convertible_v<Ref<Derived>, Ref<Base>> && std::is_assignable_v<Ref<Base>&, Ref<Derived>>);
// Going from base to derived never happens implicitly or by construction; As is the way down.
static_assert(!std::is_constructible_v<Ref<Derived>, Ref<Base>> && !std::is_assignable_v<Ref<Derived>&, Ref<Base>>);
static_assert(!std::is_constructible_v<Ref<Other>, Ref<Base>>);

TEST(RefTest, AsDowncastsToTheDynamicTypeAndSharesTheObject)
{
    Ref<Base> base = Ref<Derived>::Create();
    Ref<Derived> derived = base.As<Derived>();
    EXPECT_EQ(derived.Raw(), base.Raw());
    // Both handles own the one object, so the count is 2.
    EXPECT_EQ(base->GetRefCount(), 2u);
    EXPECT_EQ(Ref<Base>().As<Derived>(), nullptr);
}

TEST(RefDeathTest, AsToAnotherTypeIsFatalInDebugBuilds)
{
    Ref<Base> base = Ref<Base>::Create();
#ifdef NDEBUG
    // Not checked: the handle is converted as it is.
    EXPECT_EQ(static_cast<const void*>(base.As<Derived>().Raw()), static_cast<const void*>(base.Raw()));
#else
    // The exit happens in a child process started by the macro. The wildcards admit whatever
    // qualifies the type names.
    EXPECT_EXIT(base.As<Derived>(), testing::ExitedWithCode(1), "Ref::As: the object is a .*Base, not a .*Derived");
#endif
}
