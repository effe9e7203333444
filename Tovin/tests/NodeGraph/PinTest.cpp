/*
 * Checks the pin tables of the animation, motion and sound graphs together with the value helpers
 * behind them. The tests index DefaultPins by type number, so a table's order is part of what they
 * fix. Typed values then go the other way, through GetPinTypeOfValue, which answers with such a
 * number for the graph asked. Errors that helpers throw are turned into text by ErrorOf, so
 * message wording is checked too.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/Pin.h"

using namespace Tovin;
using GraphValue::Value;

namespace {
    // Runs the operation and gives back the message of a GraphValue::Error, or "no error" when it
    // returns normally. Exceptions of other types pass through and fail the calling test.
    std::string ErrorOf(const std::function<void()>& operation)
    {
        try {
            operation();
        } catch (const GraphValue::Error& error) {
            return error.what();
        }
        return "no error";
    }

    Value ObjectWithString(const char* className, const char* member, const char* text)
    {
        return Utils::MakeObjectWithString(className, member, text);
    }
}

TEST(GraphValuePins, ColoursAndTypeNames)
{
    EXPECT_EQ(Nodes::GetPinTypeColour(9), 0xFFC8C8C8u);
    // Type numbers outside the table, on either side, get one fallback grey instead of an error.
    EXPECT_EQ(Nodes::GetPinTypeColour(10), 0xFFDCDCDCu);
    EXPECT_EQ(Nodes::GetPinTypeColour(-1), 0xFFDCDCDCu);
    // In hex this is 0xFF22C7FB, which is red 251, green 199 and blue 34.
    EXPECT_EQ(Nodes::GetPinTypeColour(4), 4280469499u);
    // The lowest byte is red and the highest alpha: 0xFF3030DC splits into DC (220), 30 (48), 30
    // (48) and FF (255), each divided by 255.
    glm::vec4 bool_ = Nodes::ColourToFloats(0xFF3030DC);
    EXPECT_FLOAT_EQ(bool_.r, 220.0f / 255.0f);
    EXPECT_FLOAT_EQ(bool_.g, 48.0f / 255.0f);
    EXPECT_FLOAT_EQ(bool_.b, 48.0f / 255.0f);
    EXPECT_FLOAT_EQ(bool_.a, 1.0f);

    const char* animation[] = { "Flow", "Bool", "Int", "Float", "Vec3", "AnimationAsset", "String", "Enum", "Pose", "Bone" };
    const char* motion[] = { "Flow", "Bool", "Int", "Float", "Vec3", "MotionAsset", "String", "Enum", "JointStates", "BodyOrSite" };
    const char* sound[] = { "Flow", "Bool", "Int", "Float", "Audio", "String", "AudioAsset", "Enum" };
    // The animation and motion tables both have ten types, so they share a loop. The sound table
    // has eight in another order and gets its own.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(AnimationGraph::DefaultPins[i].GetType(), i);
        EXPECT_EQ(AnimationGraph::DefaultPins[i].GetTypeString(), animation[i]);
        EXPECT_EQ(MotionGraph::DefaultPins[i].GetTypeString(), motion[i]);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SoundGraph::DefaultPins[i].GetTypeString(), sound[i]);
}

TEST(GraphValuePins, DefaultPinsHoldTheFormOfTheirType)
{
    const Pin& bone = AnimationGraph::DefaultPins[9];
    EXPECT_TRUE(bone.Value.IsObjectWithClassName("TBone"));
    EXPECT_EQ(bone.Value["Value"].GetString(), "<root>");
    EXPECT_TRUE(MotionGraph::DefaultPins[9].Value == ObjectWithString("TBodyOrSite", "Value", "<none>"));
    EXPECT_TRUE(AnimationGraph::DefaultPins[7].Value.IsObjectWithClassName("TEnum"));
    // An enum pin starts at -1, not at 0.
    EXPECT_EQ(AnimationGraph::DefaultPins[7].Value["Value"].GetInt32(), -1);
    EXPECT_TRUE(AnimationGraph::DefaultPins[0].Value.IsObjectWithClassName("TFlow"));
    EXPECT_TRUE(SoundGraph::DefaultPins[0].Value.IsObjectWithClassName("TSGFlow"));
    EXPECT_TRUE(AnimationGraph::DefaultPins[4].Value == Utils::MakeVec3Value({ 0, 0, 0 }));
    // The default pose pin holds a plain int64 and not an object of a pose class.
    EXPECT_TRUE(AnimationGraph::DefaultPins[8].Value.IsInt64());
    EXPECT_TRUE(AnimationGraph::DefaultPins[3].Value == Value(0.0f));
    EXPECT_EQ(bone.Kind, EPinKind::Input);
    EXPECT_EQ(uint64_t(bone.ID), 0u);

    // A 64-bit id becomes two int32 elements with the low half first, so 0x0000000100000002 is
    // stored as 2, then 1.
    Value uuid = Nodes::ToPinValue(UUID(0x0000000100000002ull));
    ASSERT_TRUE(uuid.IsObjectWithClassName("UUID"));
    EXPECT_EQ(uuid["Data"].Size(), 2u);
    EXPECT_EQ(uuid["Data"][0u].GetInt32(), 2);
    EXPECT_EQ(uuid["Data"][1u].GetInt32(), 1);

    // A pin is copied with its value.
    PinDescr<9, AnimationGraph::Types::TBone, 0xFFC8C8C8, AnimationGraph::Types::EPinType> pin({ "Hips" });
    auto copy = pin;
    // The original is cleared after the copy is made, so a copy that shared the value would lose
    // "Hips" here.
    pin.Value = Value();
    EXPECT_EQ(copy.Value["Value"].GetString(), "Hips");
}

TEST(GraphValuePins, PinTypeOfValue)
{
    Value mixed = GraphValue::CreateEmptyArray();
    mixed.AddArrayElement(Value(int32_t(1)));
    mixed.AddArrayElement(Value(1.0f));
    Value animationAsset = GraphValue::CreateObject("AnimationAsset");
    animationAsset.AddMember("Value", int64_t(5));

    // 0 is the Flow number and also the answer for a value that matches no pin type, such as an
    // int64.
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(Value(int64_t(1))), 0);
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(Value(1.0)), 3);
    // An array is judged by its elements, so an array of floats gives the same number as a single
    // float.
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(GraphValue::CreateArray(2, [](uint32_t) { return Value(1.0f); })), 3);
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(Value("s")), 6);
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(Utils::MakeVec3Value({ 1, 2, 3 })), 4);
    // Three floats in a plain vector are not a Vec3; only the form built by MakeVec3Value gives 4.
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(GraphValue::CreateVector<float>(3, [](uint32_t) { return 0.0f; })), 0);
    // An enum value is not traced back to its pin type: the default of pin 7 gives 0, not 7.
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(AnimationGraph::DefaultPins[7].Value), 0);
    EXPECT_EQ(ErrorOf([&] { AnimationGraph::GetPinTypeOfValue(mixed); }), "This array does not contain a single element type");
    EXPECT_EQ(AnimationGraph::GetPinTypeOfValue(animationAsset), 5);
    // The same object gives 5 in the animation graph and 0 here, because each graph knows only its
    // own asset class.
    EXPECT_EQ(MotionGraph::GetPinTypeOfValue(animationAsset), 0);

    // The capture has to exist before the call, since the message is logged while the type is
    // being worked out.
    Testing::LogCapture log;
    EXPECT_EQ(MotionGraph::GetPinTypeOfValue(ObjectWithString("Custom", "Type", "Foo")), 0);
    EXPECT_TRUE(log.Contains("Found pin with custom type Foo, need to handle it!")) << log.Text();
}

TEST(GraphValuePins, AssetReferenceHelpers)
{
    Value wrongKind = GraphValue::CreateObject("AnimationAsset");
    // The handle must be stored as an int64. An int32 is refused and not widened, and a missing
    // member gives the same message.
    wrongKind.AddMember("Value", int32_t(5));
    EXPECT_EQ(ErrorOf([&] { Utils::GetAssetHandleFromValue(wrongKind); }), "Value is not an int64");
    EXPECT_EQ(ErrorOf([&] { Utils::GetAssetHandleFromValue(GraphValue::CreateObject("MotionAsset")); }), "Value is not an int64");
    Value motion = GraphValue::CreateObject("MotionAsset");
    motion.AddMember("Value", int64_t(77));
    EXPECT_EQ(uint64_t(Utils::GetAssetHandleFromValue(motion)), 77u);

    // The object has no members, so this check goes by class name alone. A string that reads
    // "UUID" does not pass.
    Value uuid = GraphValue::CreateObject("UUID");
    EXPECT_TRUE(Utils::IsAudioAssetValue(uuid));
    EXPECT_FALSE(Utils::IsAudioAssetValue(Value("UUID")));
    EXPECT_TRUE(Utils::IsAssetHandleValue(motion));
    EXPECT_TRUE(Utils::IsMotionAssetValue(motion));
    EXPECT_FALSE(Utils::IsAnimationAssetValue(motion));
    // Class names are compared with case, so "uuid" is not taken for "UUID".
    EXPECT_FALSE(Utils::IsAssetHandleValue(GraphValue::CreateObject("uuid")));
}

TEST(GraphValuePins, RuntimeObjectTypes)
{
    // The pose data is packed without padding: eight floats take 32 bytes and three more members
    // take 4 each, 44 in all. A change to the members changes that size.
    const GraphValue::Type& pose = AnimationGraph::PoseValueType();
    EXPECT_EQ(pose.GetClassName(), "Pose");
    ASSERT_EQ(pose.GetNumMembers(), 4u);
    EXPECT_TRUE(pose.GetMember(0).MemberType == AnimationGraph::RootMotionValueType());
    EXPECT_EQ(AnimationGraph::RootMotionValueType().GetElementGroups().size(), 3u);
    // Translation, scale, rotation, then duration, time and bone count back to back.
    EXPECT_EQ(pose.GetValueDataSize(), (3 + 1 + 4) * 4u + 4 + 4 + 4);
    const GraphValue::Type& joints = MotionGraph::JointStatesValueType();
    EXPECT_EQ(joints.GetMember(3).Name, "Nv");
    EXPECT_EQ(MotionGraph::BodyOrSiteValueType().GetMember(0).Name, "Index");
    EXPECT_EQ(AnimationGraph::BoneValueType().GetClassName(), "Bone");
}
