/*
 * Checks the sound graph's node catalogue from registry lookup to finished pins. One test spawns
 * every registry entry, writes it as text and compares the result with a golden file. The others
 * look closer at single steps: making pins by type, describing a node from its member struct,
 * finding entries by category and name, and turning Float pins into Audio pins by node name.
 * SpawnSound goes through the registry, while DescribeNode and CreateNode are called directly to
 * reach cases the registry does not hold.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "NodeGraph/CatalogueText.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/SoundNodeBuilding.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

using namespace Tovin;
using namespace Tovin::Testing;
namespace M = SoundGraph::NodeMembers;
using GraphValue::Value;
using SoundGraph::SGTypes::ESGPinType;
using Names = std::vector<std::string>;

namespace {

// Writes a value with a word for its form, so that an enum 0 and an int 0 differ in the golden
// text. A form not listed here comes out as "?".
std::string ValueText(const GraphValue::ValueView& value)
{
    if (value.IsVoid())
        return "empty";
    if (value.IsBool())
        return value.GetBool() ? "true" : "false";
    if (value.IsInt32())
        return std::to_string(value.GetInt32());
    if (value.IsFloat32())
        return fmt::format("{}", value.GetFloat32());
    if (value.IsObjectWithClassName("TSGFlow"))
        return "flow";
    if (value.IsObjectWithClassName("TSGEnum"))
        return fmt::format("enum {}", value["Value"].GetInt32());
    if (value.IsObjectWithClassName("TSGAudio")) {
        // The sample is stored as the bit pattern of a float inside an int32. Copying the bytes
        // restores it, where a numeric cast would not: bits 0x3F800000 give 1, not 1065353216.
        const int32_t bits = value["Data"][0u].GetInt32();
        float sample = 0.0f;
        std::memcpy(&sample, &bits, 4);
        return fmt::format("audio {}", sample);
    }
    // Joins the two halves, low half first. Each goes through uint32_t so that a negative low half
    // is not sign-extended over the high one. Data of 2 and 1 gives 4294967298.
    if (value.IsObjectWithClassName("UUID"))
        return fmt::format("asset {}", uint32_t(value["Data"][0u].GetInt32()) | uint64_t(uint32_t(value["Data"][1u].GetInt32())) << 32);
    return "?";
}

std::string ColourText(const glm::vec4& colour)
{
    // Rounds to the nearest step, because a float such as 128 / 255 times 255 may land just under
    // 128 and truncation would then give 127.
    auto byte = [](float c) { return int(std::lround(c * 255.0f)); };
    return fmt::format("{} {} {} {}", byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a));
}

std::string_view TypeName(NodeType type)
{
    // The type's number is the index, so the order here must follow the enum's values from 0 to 3.
    constexpr std::string_view Names[] = { "Blueprint", "Simple", "Comment", "Subroutine" };
    return Names[int(type)];
}

// "<category> / <name>: <kind>, <colour>", then "  in|out <pin>: <type> <storage> <value>" per pin.
std::string SoundNodeText(const Node& node)
{
    std::string text = fmt::format("{} / {}: {}, {}\n", node.Category, node.Name, TypeName(node.Type), ColourText(node.Color));
    // Inputs are written before outputs, each in the node's own pin order, so reordering pins also
    // changes the golden text.
    for (const auto* pins : { &node.Inputs, &node.Outputs }) {
        for (const Pin* pin : *pins) {
            text += fmt::format("  {} {}: {} {} {}\n", pin->Kind == EPinKind::Input ? "in" : "out", pin->Name, pin->GetTypeString(),
                                pin->Storage == EPinStorage::Array ? "Array" : "Value", ValueText(pin->Value));
        }
    }
    return text;
}

// The caller owns the node. The result is null when the category or name is not found, which
// RegistryLookups relies on.
std::unique_ptr<Node> SpawnSound(std::string_view category, std::string_view name)
{
    return Spawn(SoundGraph::NodeRegistry(), category, name);
}

} // namespace

// Every entry spawned and written out as the golden file, which lists the tables' pins, defaults and colours.
TEST(SoundGraphCatalogue, EveryEntryMatchesTheGolden)
{
    std::string text;
    size_t entries = 0;
    // The text follows the registry's iteration order, so the golden file must list its entries in
    // that order.
    for (const auto& [category, names] : SoundGraph::NodeRegistry()) {
        for (const auto& [name, creator] : names) {
            // Spawns by category and name instead of calling the creator, so the lookup is
            // exercised for every entry as well.
            text += SoundNodeText(*SpawnSound(category, name));
            ++entries;
        }
    }
    // The count and the golden file have to change together when an entry is added or removed.
    EXPECT_EQ(entries, 51u);
    EXPECT_EQ(text, ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "SoundGraphCatalogue.txt"));
}

TEST(SoundGraphCatalogue, PinsOfType)
{
    // The factory returns a raw pointer that the caller must own, hence the unique_ptr around each
    // call.
    std::unique_ptr<Pin> audio(SoundGraph::CreatePinOfType(int(ESGPinType::Audio), ""));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->GetType(), 4);
    EXPECT_EQ(audio->GetTypeString(), "Audio");
    EXPECT_TRUE(audio->Value.IsObjectWithClassName("TSGAudio"));
    EXPECT_EQ(audio->Value["Data"][0u].GetInt32(), 0);
    EXPECT_EQ(audio->Storage, EPinStorage::Value);
    EXPECT_EQ(audio->Kind, EPinKind::Input);
    EXPECT_EQ(audio->ID, 0u);
    EXPECT_EQ(audio->NodeID, 0u);
    EXPECT_EQ(audio->EnumTokens, nullptr);
    EXPECT_EQ(audio->Name, "");
    // The valid types are 0 to 7. The first number past the end and a negative one both give null.
    EXPECT_EQ(SoundGraph::CreatePinOfType(8, ""), nullptr);
    EXPECT_EQ(SoundGraph::CreatePinOfType(-1, ""), nullptr);
    // Comparing addresses shows that both names reach the same array and not two equal tables.
    EXPECT_EQ(&SoundGraph::DefaultPinDescriptors[4], &SoundGraph::DefaultPins[4]);

    // A pin is its own copy: changing it leaves the default descriptor alone.
    audio->Value = Value(3.0f);
    // Made after the first pin was changed to 3, so a shared default would show up here as a
    // float.
    std::unique_ptr<Pin> again(SoundGraph::CreatePinOfType(int(ESGPinType::Audio), "x"));
    EXPECT_TRUE(again->Value.IsObjectWithClassName("TSGAudio"));
    EXPECT_EQ(again->Name, "x");

    EXPECT_EQ(ColourText(Nodes::ColourToFloats(Nodes::Colours::Bool)), "220 48 48 255");
}

TEST(SoundGraphCatalogue, DescribedNodes)
{
    // One described node and the texts expected for it. Pins are listed as name and type in order,
    // with [] after an array pin's type.
    struct Case {
        const char* What;
        std::unique_ptr<Node> Described;
        const char* Name;
        const char* Inputs;
        const char* Outputs;
    };
    // The display name comes from the struct's name: GetRandom is split into "Get Random", while
    // the capitals of ADEnvelope stay together as "AD Envelope". Template arguments are kept, and
    // event pins come before value pins.
    Case cases[] = {
        { "int add", std::unique_ptr<Node>(SoundGraph::DescribeNode<M::Add<int>>()), "Add<int>", "Value1:Int, Value2:Int", "Out:Int" },
        { "event first", std::unique_ptr<Node>(SoundGraph::DescribeNode<M::Sine>()), "Sine", "Reset Phase:Flow, Frequency:Float, Phase Offset:Float",
          "Sine:Audio" },
        { "array pin", std::unique_ptr<Node>(SoundGraph::DescribeNode<M::Get<float>>()), "Get<float>", "Trigger:Flow, Array:Float[], Index:Int",
          "On Trigger:Flow, Element:Float" },
        { "split name", std::unique_ptr<Node>(SoundGraph::DescribeNode<M::GetRandom<float>>()), "Get Random<float>",
          "Next:Flow, Reset:Flow, Array:Float[], Seed:Int", "On Next:Flow, On Reset:Flow, Element:Float" },
        { "capitals together", std::unique_ptr<Node>(SoundGraph::DescribeNode<M::ADEnvelope>()), "AD Envelope",
          "Trigger:Flow, Attack Time:Float, Decay Time:Float, Attack Curve:Float, Decay Curve:Float, Looping:Bool",
          "On Trigger:Flow, On Complete:Flow, Out Envelope:Float" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Described->Name, c.Name);
        EXPECT_EQ(ColourText(c.Described->Color), "255 128 128 255");
        EXPECT_EQ(PinText(c.Described->Inputs), c.Inputs);
        EXPECT_EQ(PinText(c.Described->Outputs), c.Outputs);
    }
    // These checks reach cases by position, 2 being the array pin and 3 the split name, so a new
    // case belongs at the end. An array pin starts without a value, and Seed starts at -1.
    EXPECT_TRUE(cases[2].Described->Inputs[1]->Value.IsVoid());
    EXPECT_EQ(cases[3].Described->Inputs[3]->Value, Value(int32_t(-1)));

    std::unique_ptr<Node> mapFloat(SoundGraph::DescribeNode<M::MapRange<float>>());
    std::unique_ptr<Node> mapInt(SoundGraph::DescribeNode<M::MapRange<int>>());
    // The same pin has a default for each instantiation: 0 for float and 100 for int.
    EXPECT_EQ(mapFloat->Inputs[2]->Name, "In RangeB");
    EXPECT_EQ(mapFloat->Inputs[2]->Value, Value(0.0f));
    EXPECT_EQ(mapInt->Inputs[2]->Value, Value(int32_t(100)));

    // A fresh Noise's Type carries no tokens; a read graph's gets them through the token table.
    std::unique_ptr<Node> noise(SoundGraph::DescribeNode<M::Noise>());
    EXPECT_EQ(noise->Inputs[1]->EnumTokens, nullptr);
    // Without tokens the pin still has a value, the enum default of -1.
    EXPECT_EQ(noise->Inputs[1]->Value["Value"].GetInt32(), -1);
    // Tokens are found by node name and pin name together. A pin that is not an enum, such as
    // Seed, gives null.
    const Nodes::EnumTokenList* tokens = SoundGraph::FindEnumTokens("Noise", "Type");
    ASSERT_NE(tokens, nullptr);
    ASSERT_EQ(tokens->size(), 3u);
    EXPECT_EQ((*tokens)[0].Name, "WhiteNoise");
    EXPECT_EQ((*tokens)[2].Name, "BrownianNoise");
    EXPECT_EQ((*tokens)[2].Value, 2);
    EXPECT_EQ(SoundGraph::FindEnumTokens("Noise", "Seed"), nullptr);
    // The table sizes are fixed on purpose, so a new default or override needs its number changed
    // here.
    EXPECT_EQ(SoundGraph::PinDefaultValues().size(), 41u);
    EXPECT_EQ(SoundGraph::PinTypeOverrides().size(), 5u);
}

TEST(SoundGraphCatalogue, RegistryLookups)
{
    struct Case {
        const char* Category;
        const char* Name;
        const char* Logged; // null: found
    };
    // Names must match exactly, including case: "BPM to Seconds" is found and "BPM To Seconds" is
    // not. An unknown category and an unknown name log different messages, and a node is not
    // looked for in other categories, as Noise under Math shows.
    const Case cases[] = {
        { "Math", "Add (Float)", nullptr },
        { "Math", "SG::Add<float>", "SpawnNodeStatic() - Category Math does not contain node type SG::Add<float>" },
        { "math", "Add (Float)", "SpawnNodeStatic() - Category math does not exist" },
        { "Math", "Add (float)", "SpawnNodeStatic() - Category Math does not contain node type Add (float)" },
        { "Music", "BPM To Seconds", "SpawnNodeStatic() - Category Music does not contain node type BPM To Seconds" },
        { "Base", "Input_Action", "SpawnNodeStatic() - Category Base does not contain node type Input_Action" },
        { "Math", "Noise", "SpawnNodeStatic() - Category Math does not contain node type Noise" },
        { "Music", "BPM to Seconds", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Category) + " / " + c.Name);
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        LogCapture log;
        std::unique_ptr<Node> node = SpawnSound(c.Category, c.Name);
        // A node must come back exactly when no message is expected.
        EXPECT_EQ(bool(node), c.Logged == nullptr);
        if (c.Logged)
            EXPECT_TRUE(log.Contains(c.Logged)) << log.Text();
    }

    EXPECT_EQ(Keys(SoundGraph::NodeRegistry()), (Names { "Array", "Base", "Envelope", "Generators", "Math", "Music", "Trigger", "Utility" }));
    const Names math = Keys(SoundGraph::NodeRegistry(), "Math");
    // "Add (Float to Audio)" comes before "Add (Float)" because a space sorts before a closing
    // bracket.
    EXPECT_EQ(Names(math.begin(), math.begin() + 4), (Names { "Add (Audio)", "Add (Float to Audio)", "Add (Float)", "Add (Int)" }));

    // Two spawns are two nodes; the comment carries its own size and category.
    std::unique_ptr<Node> first = SpawnSound("Math", "Add (Float)"), second = SpawnSound("Math", "Add (Float)");
    // Changing one node's pin must not reach the other, whose input keeps the default of 0.
    first->Inputs[0]->Value = Value(5.0f);
    EXPECT_NE(first->ID, second->ID);
    EXPECT_EQ(second->Inputs[0]->Value, Value(0.0f));
    std::unique_ptr<Node> comment(SoundGraph::CreateCommentNode());
    EXPECT_EQ(comment->Category, "Utility");
    EXPECT_EQ(comment->Size, glm::vec2(300.0f, 200.0f));
    EXPECT_EQ(comment->GetNodeKind(), 0);
}

// The name alone decides which pins become Audio pins; they keep the Float pins' data.
TEST(SoundGraphCatalogue, AudioRateAliases)
{
    struct Case {
        const char* Name;
        const char* Inputs;
        const char* Outputs;
    };
    // The match is exact, so lower case or a trailing space leaves the Float pins as they are. In
    // "Add (Float to Audio)" only the first input and the output change.
    const Case cases[] = {
        { "Add (Audio)", "Value1:Audio, Value2:Audio", "Out:Audio" },
        { "Add (Float to Audio)", "Value1:Audio, Value2:Float", "Out:Audio" },
        { "add (audio)", "Value1:Float, Value2:Float", "Out:Float" },
        { "Add (Audio) ", "Value1:Float, Value2:Float", "Out:Float" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Called directly, because names such as "add (audio)" have to reach the rule without a
        // registry lookup in between.
        std::unique_ptr<Node> node(SoundGraph::CreateNode<M::Add<float>>(c.Name, glm::vec4(1.0f), NodeType::Simple));
        EXPECT_EQ(node->Name, c.Name);
        EXPECT_EQ(PinText(node->Inputs), c.Inputs);
        EXPECT_EQ(PinText(node->Outputs), c.Outputs);
        // This holds for the Audio pins too: their type changes, but the value stays a float 0 and
        // does not become a TSGAudio object.
        EXPECT_EQ(node->Inputs[0]->Value, Value(0.0f));
    }
    std::unique_ptr<Node> clamp = SpawnSound("Math", "Clamp (Audio)");
    EXPECT_EQ(PinText(clamp->Inputs), "In:Audio, Min:Audio, Max:Audio");

    // Map Range (Audio) spans -1 to 1 on both sides; the plain entry keeps the table's defaults.
    std::unique_ptr<Node> audioRange = SpawnSound("Math", "Map Range (Audio)");
    std::unique_ptr<Node> floatRange = SpawnSound("Math", "Map Range (Float)");
    const float expected[] = { -1.0f, 1.0f, -1.0f, 1.0f };
    // Input 0 is the value being mapped, so the four range pins are inputs 1 to 4.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(audioRange->Inputs[1 + i]->Value, Value(expected[i]));
        EXPECT_EQ(floatRange->Inputs[1 + i]->Value, Value(0.0f));
    }
    // The pin after the ranges is not touched by the audio rule and keeps false.
    EXPECT_EQ(audioRange->Inputs[5]->Value, Value(false));

    // A node missing the slots a rule names keeps what it has.
    std::unique_ptr<Node> bare(SoundGraph::CreateNode(new SoundGraph::SGTypes::SGNode("x", glm::vec4(1.0f)), "Map Range (Audio)",
                                                      glm::vec4(1.0f), NodeType::Blueprint));
    EXPECT_TRUE(bare->Inputs.empty());
}
