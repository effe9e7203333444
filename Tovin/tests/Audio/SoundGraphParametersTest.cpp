/*
 * Exercises the parameter set that carries changed graph inputs from a writer to a reader.
 * SetValue moves changed records to the front, where ChangedEnd marks their end, and sets Consumed
 * to 0. The tests play the reader by storing 1 in Consumed, after which the next change starts a
 * new list.
 */
#include <gtest/gtest.h>

#include "Tovin/Audio/SoundGraphParameters.h"

using namespace Tovin;
using GraphValue::Value;
using ParameterSet = SoundGraphSource::ParameterSet;

namespace {

PropertySet Preset(size_t count)
{
    PropertySet preset;
    for (size_t i = 0; i < count; ++i)
        preset.SetValue("P" + std::to_string(i), Value(float(i)));
    return preset;
}

// Ids run parallel to the preset's entries, so P0 gets 100 and P2 gets 102.
std::vector<uint32_t> Ids(size_t count)
{
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(uint32_t(100 + i));
    return ids;
}

// Lists the ids from begin() up to ChangedEnd(). A null end means nothing has changed, so it is
// tested before the pointer is compared.
std::vector<uint32_t> Changed(const ParameterSet& set)
{
    std::vector<uint32_t> ids;
    for (const ParameterSet::Record* record = set.begin(); set.ChangedEnd() && record != set.ChangedEnd(); ++record)
        ids.push_back(record->ID);
    return ids;
}

} // namespace

TEST(SoundGraphParameterSet, RefusedValuesAndUnknownIdsLeaveTheSetAlone)
{
    ParameterSet set;
    set.FillFromPreset(Preset(3), Ids(3));
    // Marks the preset as taken, so a refused call that touched the flag would show up as 0.
    set.Consumed.store(1);
    Value handles = GraphValue::CreateEmptyArray();
    handles.AddArrayElement(Value(int64_t(5)));
    handles.AddArrayElement(Value(int64_t(6)));
    Value mixed = GraphValue::CreateEmptyArray();
    mixed.AddArrayElement(Value(1.0f));
    mixed.AddArrayElement(Value(int32_t(2)));
    Value wave = GraphValue::CreateObject("Wave");
    wave.AddMember("Handle", int64_t(9));
    wave.AddMember("Gain", 1.0f);
    struct Case {
        const char* What;
        uint32_t ID;
        Value Given;
    };
    // A refusal has to leave Consumed at 1, or the reader would be told of a change that never
    // happened.
    for (const Case& each : {Case{"unknown id", 7, Value(1.5f)}, Case{"int64 array", 100, handles},
                             Case{"mixed array", 100, mixed}, Case{"object led by int64", 100, wave}}) {
        EXPECT_FALSE(set.SetValue(each.ID, each.Given)) << each.What;
        EXPECT_EQ(set.Consumed.load(), 1) << each.What;
        EXPECT_EQ(set.ChangedEnd(), nullptr) << each.What;
    }
    EXPECT_EQ(set.begin()->Value, Value(0.0f));
}

TEST(SoundGraphParameterSet, ChangesAccumulateUntilConsumedThenOnlyNewOnesCount)
{
    ParameterSet set;
    set.FillFromPreset(Preset(4), Ids(4));
    set.Consumed.store(1);
    ASSERT_TRUE(set.SetValue(102, Value(5.0f)));
    EXPECT_EQ(Changed(set), (std::vector<uint32_t>{102}));
    EXPECT_EQ(set.Consumed.load(), 0);
    // Not yet taken: both go.
    ASSERT_TRUE(set.SetValue(103, Value(6.0f)));
    EXPECT_EQ(Changed(set), (std::vector<uint32_t>{102, 103}));
    // The same input again: its later value, once.
    ASSERT_TRUE(set.SetValue(102, Value(7.0f)));
    EXPECT_EQ(Changed(set), (std::vector<uint32_t>{102, 103}));
    // Setting 102 again updates its record in place at the front instead of adding a second one.
    EXPECT_EQ(set.begin()->Value, Value(7.0f));
    // Taken: only what follows.
    set.Consumed.store(1);
    ASSERT_TRUE(set.SetValue(100, Value(8.0f)));
    EXPECT_EQ(Changed(set), (std::vector<uint32_t>{100}));
    EXPECT_EQ(set.Size(), 4u);
}

TEST(SoundGraphParameterSet, BeyondThirtyTwoRecordsMovesToTheHeapAndClearingComesBack)
{
    ParameterSet set;
    set.FillFromPreset(Preset(32), Ids(32));
    EXPECT_TRUE(set.IsInline());
    set.FillFromPreset(Preset(40), Ids(40));
    EXPECT_FALSE(set.IsInline());
    // Growing past the 32 inline records leaves spare room: 40 records get a capacity of 48.
    EXPECT_EQ(set.Capacity(), 48u);
    EXPECT_EQ(set.Size(), 40u);
    EXPECT_EQ(set.begin()[39].Name, "P39");
    const ParameterSet copy(set);
    EXPECT_EQ(copy.begin()[39].Value, Value(39.0f));
    set.Clear();
    EXPECT_TRUE(set.IsInline());
    EXPECT_EQ(set.Capacity(), 32u);

    // Three preset values with two ids cannot be paired, so the set ends up empty instead of
    // partly filled.
    set.FillFromPreset(Preset(3), Ids(2));
    EXPECT_EQ(set.Size(), 0u);
}
