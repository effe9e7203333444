/*
 * Exercises PropertySet, an ordered list of named values that may be unallocated, a state distinct
 * from allocated but empty. Make builds a set and Joined writes its names in order, so most order
 * checks compare one string. The tests cover lookup, ordering, the trip through ToValue and
 * FromValue, and what copying and moving do to each state.
 */
#include <gtest/gtest.h>

#include "Tovin/NodeGraph/PropertySet.h"

using namespace Tovin;
using GraphValue::Value;

namespace {
    // Values count up from 0 in list order, so Make({ "a", "b", "c" }) stores 0, 1 and 2 as int32.
    PropertySet Make(std::initializer_list<const char*> names)
    {
        PropertySet set;
        int i = 0;
        for (const char* name : names)
            set.SetValue(name, Value(int32_t(i++)));
        return set;
    }

    std::string Joined(const PropertySet& set)
    {
        std::string text;
        for (const std::string& name : set.GetNames())
            text += (text.empty() ? "" : ",") + name;
        return text;
    }
}

TEST(PropertySet, LookupsAreExactAndUnallocatedReadsEmpty)
{
    PropertySet unallocated;
    EXPECT_TRUE(unallocated.GetValue("x").IsVoid());
    EXPECT_FALSE(unallocated.HasValue("x"));
    EXPECT_TRUE(unallocated.GetNames().empty());
    // Removing and sorting must do nothing on an unallocated set, and must not allocate it either.
    unallocated.Remove("x");
    unallocated.Sort();
    EXPECT_FALSE(unallocated.IsAllocated());

    PropertySet set = Make({ "Gain" });
    EXPECT_FALSE(set.HasValue("gain"));
    EXPECT_TRUE(set.GetValue("gain").IsVoid());
    EXPECT_EQ(set.GetValue("Gain").GetInt32(), 0);
}

TEST(PropertySet, ReplacingKeepsThePlaceAndReaddingMovesToTheEnd)
{
    PropertySet set = Make({ "a", "b", "c" });
    // The new value may be of another type: an int32 becomes a float here, while the name keeps
    // its place.
    set.SetValue("a", Value(9.0f));
    EXPECT_EQ(Joined(set), "a,b,c");
    EXPECT_EQ(set.GetValue("a").GetFloat32(), 9.0f);

    set.Remove("a");
    set.SetValue("a", Value(true));
    EXPECT_EQ(Joined(set), "b,c,a");
    set.Sort();
    // Sorting is done once and not kept up. "0" would sort before "a" but is appended, and an
    // empty value still adds its name.
    set.SetValue("0", Value());
    EXPECT_EQ(Joined(set), "a,b,c,0");
}

TEST(PropertySet, SortIgnoresCase)
{
    PropertySet set = Make({ "beta", "Alpha", "gamma" });
    set.Sort();
    EXPECT_EQ(Joined(set), "Alpha,beta,gamma");

    PropertySet prefixes = Make({ "speed", "Attack", "decay", "Attack2" });
    prefixes.Sort();
    std::vector<std::string> names = prefixes.GetNames();
    ASSERT_EQ(names.size(), 4u);
    // Only the shared prefix is compared, so the order of "Attack" and "Attack2" is left open.
    EXPECT_EQ(names[0].substr(0, 6), "Attack");
    EXPECT_EQ(names[1].substr(0, 6), "Attack");
    EXPECT_EQ(names[2], "decay");
    EXPECT_EQ(names[3], "speed");
}

TEST(PropertySet, ValueFormRoundTripsAndRefusesOtherClasses)
{
    PropertySet set = Make({ "x", "y" });
    set.SetValue("name", Value("text"));
    Value value = set.ToValue();
    EXPECT_EQ(value.GetObjectClassName(), "PropertySet");
    PropertySet back = PropertySet::FromValue(value);
    EXPECT_EQ(Joined(back), "x,y,name");
    EXPECT_EQ(back.GetValue("name").GetString(), "text");

    // A class name that differs by case or a trailing space is refused. The result is an
    // unallocated set, not an exception.
    Value misnamed = GraphValue::CreateObject("propertySet");
    misnamed.AddMember("x", int32_t(1));
    Value padded = GraphValue::CreateObject("PropertySet ");
    padded.AddMember("x", int32_t(1));
    for (const Value& other : { Value(int32_t(3)), misnamed, padded })
        EXPECT_FALSE(PropertySet::FromValue(other).IsAllocated());

    Value empty = PropertySet().ToValue();
    EXPECT_EQ(empty.GetObjectClassName(), "PropertySet");
    EXPECT_EQ(empty.Size(), 0u);
    // An object without members reads back as unallocated, so the empty but allocated state does
    // not survive the round trip.
    EXPECT_FALSE(PropertySet::FromValue(empty).IsAllocated());
}

TEST(PropertySet, CopyAndMoveRules)
{
    PropertySet target = Make({ "kept" });
    const PropertySet unallocated;
    target = unallocated;
    EXPECT_EQ(Joined(target), "kept"); // an unallocated source leaves the target alone

    // Adding and then removing a name leaves the set allocated with nothing in it. Assigning that
    // clears the target, unlike assigning an unallocated set.
    PropertySet allocatedEmpty = Make({ "gone" });
    allocatedEmpty.Remove("gone");
    ASSERT_TRUE(allocatedEmpty.IsAllocated());
    const PropertySet& source = allocatedEmpty;
    target = source;
    EXPECT_TRUE(target.GetNames().empty());

    PropertySet filled = Make({ "a" });
    PropertySet copy = filled;
    // The copy was made first and must keep its int32 0, which shows that the two do not share
    // storage.
    filled.SetValue("a", Value(5.0f));
    EXPECT_EQ(copy.GetValue("a").GetInt32(), 0);

    PropertySet moved = std::move(filled);
    // Moving hands the storage over, so the source is left unallocated and can still be asked
    // about it.
    EXPECT_FALSE(filled.IsAllocated());
    EXPECT_EQ(moved.GetValue("a").GetFloat32(), 5.0f);
}
