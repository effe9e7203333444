/*
 * Covers how stream tables name, register and bind a node's endpoints. Member names lose one in_
 * or out_ prefix and are hashed into keys. Registration creates the table entry, and binding later
 * copies the address held there into a member pointer, so it has to come second.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "Tovin/NodeGraph/StreamTables.h"

using namespace Tovin;
using namespace Tovin::NodeGraph;

TEST(StreamTables, EndpointKeysDropOnePrefix)
{
    // A prefixed and a plain name share a key, so in_Pose, out_Pose and Pose all hash the text
    // "Pose". Only one prefix is dropped: in_out_X keeps "out_X".
    struct Case {
        const char* Member;
        uint32_t Hash;
        const char* Text;
    } cases[] = {
        {"in_Pose", 0xEAFFC42C, "Pose"},
        {"out_Pose", 0xEAFFC42C, "Pose"},
        {"Pose", 0xEAFFC42C, "Pose"},
        {"out_JointStates", 0xD99EB943, "JointStates"},
        {"Event", 0xF3340C2D, "Event"},
        {"out", Identifier("out").GetHash(), "out"}, // shorter than "out_": taken whole
        {"in_out_X", Identifier("out_X").GetHash(), "out_X"},
        {"\xc3\xa9", 0xBF32E7D3, "\xc3\xa9"}, // bytes above 0x7F are sign-extended
    };
    for (const Case& c : cases) {
        const EndpointKey key = MakeEndpointKey(c.Member);
        EXPECT_EQ(key.ID.GetHash(), c.Hash) << c.Member;
        EXPECT_EQ(key.Text, c.Text);
    }
    // A name that is only a prefix leaves an empty text.
    EXPECT_EQ(MakeEndpointKey("in_").Text, "");
}

TEST(StreamTables, TheFirstRegistrationStaysAndBindingNeedsOne)
{
    float first = 1.0f, second = 2.0f;
    StreamTables tables;
    tables.RegisterOutputStream(ScalarView(GraphValue::Kind::Float32, &first), "out_Value");
    // "Value" is the same key as "out_Value", so this finds the entry taken. It still returns
    // true, and the view of the first variable stays.
    EXPECT_TRUE(tables.RegisterOutputStream(ScalarView(GraphValue::Kind::Float32, &second), "Value"));
    EXPECT_EQ(tables.OutStreams.at(Identifier("Value")).GetFloat32(), 1.0f);

    tables.RegisterInputStream("in_Speed");
    // An input is registered with an empty view, which is filled in afterwards.
    EXPECT_TRUE(tables.InStreams.at(Identifier("Speed")).IsVoid());
    tables.InStreams.at(Identifier("Speed")) = ScalarView(GraphValue::Kind::Float32, &second);
    tables.RegisterInputStream("in_Speed");
    const void* member = nullptr;
    EXPECT_TRUE(tables.BindInputStream(&member, "in_Speed"));
    EXPECT_EQ(member, &second) << "registering again keeps the bound view";
    EXPECT_THROW(tables.BindInputStream(&member, "in_Missing"), std::out_of_range);

    static const char* const Members[] = {"in_A", "in_B"};
    StreamTables listed;
    // Each call takes the next name from the list, first in_A and then in_B. Binding starts again
    // from in_A, so the two keep separate positions.
    listed.RegisterNextInputStream(Members);
    listed.RegisterNextInputStream(Members);
    listed.InStreams.at(Identifier("B")) = ScalarView(GraphValue::Kind::Float32, &first);
    // Starts as non-null so that the null found later must have been written by binding to the
    // empty view of A.
    const void* a = &first;
    const void* b = nullptr;
    listed.BindNextInputStream(&a, Members);
    listed.BindNextInputStream(&b, Members);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, &first);
}
