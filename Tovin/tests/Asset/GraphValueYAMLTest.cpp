/*
 * Checks how graph values become YAML text and come back. Most tests go through the two helpers:
 * Emit encodes a value into text, and RoundTrip parses that text again and decodes it, so equality
 * covers both directions. Exact strings pin the written layout, while hand-written documents drive
 * the decoder alone. No state is shared between the tests.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/NodeGraph/Pin.h"

using namespace Tovin;
using GraphValue::Value;

namespace {
    // The text is copied into the returned string, because the pointer from c_str belongs to the
    // emitter, which dies here.
    std::string Emit(const Value& value)
    {
        YAML::Emitter out;
        out << YAML::convert<Value>::encode(value);
        return out.c_str();
    }

    // Written, then read back from the text.
    Value RoundTrip(const Value& value) { return YAML::Load(Emit(value)).as<Value>(); }

    // Members are added in the order x, y, z, and the expected text below relies on that order.
    Value Vec3(float x, float y, float z)
    {
        Value object = GraphValue::CreateObject("vec<3,float,0>");
        object.AddMember("x", x);
        object.AddMember("y", y);
        object.AddMember("z", z);
        return object;
    }
}

TEST(GraphValueYAML, ScalarsInFlowStyle)
{
    // Text is compared character by character, so it also pins the number of digits: 0.1f needs
    // nine significant digits to come back as the same float (0.100000001), and the double 0.1
    // needs seventeen.
    struct Case {
        Value Input;
        const char* Text;
    } cases[] = {
        { Value(int32_t(7)), "{Type: int, Value: 7}" },
        { Value(0.1f), "{Type: float, Value: 0.100000001}" },
        { Value(std::numeric_limits<float>::quiet_NaN()), "{Type: float, Value: .nan}" },
        { Value(-std::numeric_limits<float>::infinity()), "{Type: float, Value: -.inf}" },
        { Value(int64_t(-5)), "{Type: int64, Value: -5}" },
        { Value(0.1), "{Type: double, Value: 0.10000000000000001}" },
        { Value(true), "{Type: bool, Value: true}" },
        { Value("text"), "{Type: string, Value: text}" },
        { Value(), "{Type: void, Value: \"null\"}" }, // the library quotes a string that reads as null
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Emit(c.Input), c.Text);
        Value back = RoundTrip(c.Input);
        // NaN compares unequal even to itself, so equality would fail here for a correct result.
        if (c.Input.IsFloat32() && std::isnan(c.Input.GetFloat32()))
            EXPECT_TRUE(std::isnan(back.GetFloat32()));
        else
            EXPECT_TRUE(back == c.Input) << c.Text;
    }
}

TEST(GraphValueYAML, ObjectsKeepClassAndMemberOrder)
{
    Value vector = Vec3(1, 2, 3);
    EXPECT_EQ(Emit(vector), "Type: Object\n"
                            "Value:\n"
                            "  ClassName: vec<3,float,0>\n"
                            "  Members:\n"
                            "    x: {Type: float, Value: 1}\n"
                            "    y: {Type: float, Value: 2}\n"
                            "    z: {Type: float, Value: 3}");
    EXPECT_TRUE(RoundTrip(vector) == vector);

    // An object without members must survive too, although the decoder refuses an object document
    // that has no Members key.
    Value empty = GraphValue::CreateObject("TFlow");
    EXPECT_TRUE(RoundTrip(empty) == empty);
}

TEST(GraphValueYAML, HandleObjectsCarryTheirBitsAsUnsigned)
{
    Value handle = GraphValue::CreateObject("UUID");
    // All 64 bits of -1 are set, which read as unsigned is 2^64 - 1, or 18446744073709551615.
    // Reading must turn that back into -1.
    handle.AddMember("Value", int64_t(-1));
    std::string text = Emit(handle);
    EXPECT_NE(text.find("Value: 18446744073709551615"), std::string::npos) << text;
    EXPECT_EQ(RoundTrip(handle)["Value"].GetInt64(), -1);

    // The signed spelling of the same bits is refused with an exception, since the handle form is
    // read as unsigned.
    YAML::Node negative = YAML::Load("{Type: Object, Value: {ClassName: MotionAsset, Value: -1}}");
    EXPECT_THROW(negative.as<Value>(), YAML::Exception);
}

TEST(GraphValueYAML, HandleObjectsWithoutAnInt64ValueUseTheMembersForm)
{
    // The default asset pin holds the "UUID" form {Data: [low, high]}.
    const Value& pin = MotionGraph::DefaultPins[5].Value;
    ASSERT_TRUE(pin.IsObjectWithClassName("UUID"));
    // The high half is 1 and the low half 2, so exchanging them in just one direction would break
    // the equality.
    Value withHandle = Nodes::ToPinValue(UUID(0x0000000100000002ull));
    for (const Value* value : std::initializer_list<const Value*> { &pin, &withHandle }) {
        std::string text = Emit(*value);
        EXPECT_NE(text.find("Members:"), std::string::npos) << text;
        EXPECT_TRUE(RoundTrip(*value) == *value) << text;
    }
}

TEST(GraphValueYAML, DecodingRefusesWhatItCannotRead)
{
    struct Case {
        const char* Text;
        bool Throws; // the YAML library's conversion error rather than false
    } cases[] = {
        { "{Type: Int, Value: 3}", false },
        { "{Type: int}", false },
        { "{Value: 3}", false },
        { "[1, 2]", false },
        { "{Type: Object, Value: {Members: {}}}", false },
        { "{Type: Object, Value: {ClassName: P}}", false },
        { "{Type: Array, Value: [{Type: int, Value: 1}, {Type: nope, Value: 1}]}", false },
        { "{Type: int, Value: word}", true },
        { "{Type: Object, Value: {ClassName: P, Members: {a: {Type: int, Value: 1}, a: {Type: int, Value: 2}}}}", true },
    };
    for (const Case& c : cases) {
        Value value;
        if (c.Throws)
            EXPECT_ANY_THROW(YAML::convert<Value>::decode(YAML::Load(c.Text), value)) << c.Text;
        else
            EXPECT_FALSE(YAML::convert<Value>::decode(YAML::Load(c.Text), value)) << c.Text;
    }

    // Nesting beyond the bound reads as false instead of recursing on.
    std::string deep = "{Type: int, Value: 1}";
    // Each pass wraps the text in one more array that is valid in itself, so after 80 passes only
    // the depth can be the reason for refusal.
    for (int i = 0; i < 80; ++i)
        deep = "{Type: Array, Value: [" + deep + "]}";
    Value value;
    EXPECT_FALSE(YAML::convert<Value>::decode(YAML::Load(deep), value));
}

TEST(GraphValueYAML, VectorsComeBackAsArrays)
{
    Value vector = GraphValue::CreateVector<float>(3, [](uint32_t i) { return float(i); });
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(Emit(vector).rfind("Type: Array", 0), 0u);
    Value back = RoundTrip(vector);
    // The vector type is not kept by the text, so type, size and an element are compared instead
    // of the whole value.
    ASSERT_TRUE(back.GetType().IsPrimitiveArray());
    EXPECT_EQ(back.Size(), 3u);
    EXPECT_EQ(back[2u].GetFloat32(), 2.0f);

    // Elements of different types each carry their own Type, so an int next to an object must come
    // back unchanged.
    Value mixed = GraphValue::CreateEmptyArray();
    mixed.AddArrayElement(Value(int32_t(1)));
    mixed.AddArrayElement(Vec3(1, 2, 3));
    EXPECT_TRUE(RoundTrip(mixed) == mixed);
    EXPECT_TRUE(RoundTrip(GraphValue::CreateEmptyArray()) == GraphValue::CreateEmptyArray());
}
