#include <gtest/gtest.h>

#include "Tovin/Scene/Serialization/KeyTable.h"

using namespace Tovin;

namespace {

struct Lamp {
    float Power = 1.0f;
    uint8_t Slot = 7;
    bool Dynamic = false;
    float Sky = 2.0f;
    float Range = 10.0f;
    int Reads = 0;
};

const auto s_LampKeys = std::make_tuple(
    Keys::Member<&Lamp::Power>("Power").Required(),
    Keys::Member<&Lamp::Slot>("Slot").As<uint32_t>().Then([](Lamp& lamp) { lamp.Reads++; }),
    Keys::Member<&Lamp::Dynamic>("Dynamic"),
    Keys::Member<&Lamp::Sky>("Sky").OnlyIf([](const Lamp& lamp) { return lamp.Dynamic; }),
    Keys::Member<&Lamp::Range>("Range").Or(5.0f).Formerly("OldRange"));
const uint8_t s_LampReadOrder[] = {4, 3, 2, 1, 0};

std::string Written(const Lamp& lamp)
{
    YAML::Emitter out;
    out << YAML::BeginMap;
    Keys::Write(out, lamp, s_LampKeys);
    out << YAML::EndMap;
    return out.c_str();
}

} // namespace

TEST(KeyTableTest, WritesInTableOrderAndSkipsAConditionalKeyWhoseConditionFails)
{
    Lamp lamp;
    EXPECT_EQ(Written(lamp), "Power: 1\nSlot: 7\nDynamic: false\nRange: 10");
    lamp.Dynamic = true;
    EXPECT_EQ(Written(lamp), "Power: 1\nSlot: 7\nDynamic: true\nSky: 2\nRange: 10");

    Lamp back;
    Keys::Read(YAML::Load(Written(lamp)), back, s_LampKeys);
    EXPECT_EQ(back.Slot, 7);
    EXPECT_TRUE(back.Dynamic);
    EXPECT_EQ(back.Sky, 2.0f);
}

TEST(KeyTableTest, EachAbsentPolicyAndTheFormerName)
{
    struct Case {
        const char* Text;
        float Power;
        float Range;
        uint8_t Slot;
        int Reads;
    };
    for (const Case& c : {
             Case {"{Power: 3}", 3.0f, 5.0f, 7, 0},               // absent: Keep keeps, Or gives its default
             Case {"{Power: 3, Range: far}", 3.0f, 5.0f, 7, 0},   // unreadable: Or gives its default
             Case {"{Power: 3, OldRange: 8}", 3.0f, 8.0f, 7, 0},  // the former name is read
             Case {"{Power: 3, OldRange: 8, Range: 9}", 3.0f, 9.0f, 7, 0},
             Case {"{Power: 3, Slot: 200}", 3.0f, 5.0f, 200, 1}, // stored as u32, the hook runs when present
         }) {
        Lamp lamp;
        Keys::Read(YAML::Load(c.Text), lamp, s_LampKeys);
        EXPECT_EQ(lamp.Power, c.Power) << c.Text;
        EXPECT_EQ(lamp.Range, c.Range) << c.Text;
        EXPECT_EQ(lamp.Slot, c.Slot) << c.Text;
        EXPECT_EQ(lamp.Reads, c.Reads) << c.Text;
        EXPECT_EQ(lamp.Sky, 2.0f) << c.Text; // not read while Dynamic is false
    }

    Lamp lamp;
    EXPECT_THROW(Keys::Read(YAML::Load("{Range: 4}"), lamp, s_LampKeys), YAML::Exception);
    EXPECT_THROW(Keys::Read(YAML::Load("{Power: 3, Slot: many}"), lamp, s_LampKeys), YAML::Exception);
}

TEST(KeyTableTest, AReadOrderDecidesWhatIsReadBeforeAKeyRaises)
{
    // In table order the missing Power raises first; in the read order every other key is read before it,
    // and Sky is read once Dynamic (read before it in table order, after it here) holds.
    const YAML::Node node = YAML::Load("{Slot: 3, Dynamic: true, Sky: 4, Range: 6}");
    Lamp tableOrder;
    EXPECT_THROW(Keys::Read(node, tableOrder, s_LampKeys), YAML::Exception);
    EXPECT_EQ(tableOrder.Range, 10.0f);

    Lamp readOrder;
    EXPECT_THROW(Keys::Read(node, readOrder, s_LampKeys, s_LampReadOrder), YAML::Exception);
    EXPECT_EQ(readOrder.Range, 6.0f);
    EXPECT_EQ(readOrder.Slot, 3);
    EXPECT_TRUE(readOrder.Dynamic);
    EXPECT_EQ(readOrder.Sky, 2.0f); // Sky comes before Dynamic in this order
}
