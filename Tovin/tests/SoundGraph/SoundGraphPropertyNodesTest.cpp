/*
 * Checks how the properties of a sound graph asset turn into editor nodes, and how editor nodes
 * map to runtime processors. A test fills the asset's inputs, outputs or local variables, spawns a
 * node by property name and kind, and looks at its pins, type and colour. A refused property gives
 * no node, and a captured log tells whether a message came with it. The same refusal is followed
 * through reading a whole document. The last test walks the node registry and creates the
 * processor of each entry that has one.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"
#include "Tovin/SoundGraph/Factory.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/SoundGraph/SoundGraphPropertyNodes.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"

using namespace Tovin;
using Tovin::Testing::LogCapture;
using GraphValue::Value;
using SoundGraph::SGTypes::ESGPinType;

namespace {

// Adding 0.5 rounds to the nearest byte. Without it, a channel stored as 147 / 255 could come back
// slightly below 147 and be cut to 146. Alpha is left out.
std::string Rgb(const glm::vec4& colour)
{
    auto byte = [](float c) { return std::to_string(int(c * 255.0f + 0.5f)); };
    return byte(colour.r) + " " + byte(colour.g) + " " + byte(colour.b);
}

// Takes ownership of the raw pointer that SpawnGraphPropertyNode returns. A refused property comes
// back as null, so the tests can check the result as a condition.
std::unique_ptr<Node> Spawn(const SoundGraphAsset& asset, std::string_view name, PropertyKind kind, std::optional<bool> getter = std::nullopt)
{
    return std::unique_ptr<Node>(SoundGraph::SpawnGraphPropertyNode(asset, name, kind, getter));
}

// An integer and a string in one array: the value itself is valid, but it has no single element
// type from which a pin type could be taken.
Value MixedArray()
{
    Value array = GraphValue::CreateEmptyArray();
    array.AddArrayElement(Value(int32_t(1)));
    array.AddArrayElement(Value("two"));
    return array;
}

} // namespace

TEST(SoundGraphCataloguePropertyNodes, SidesNamesAndKinds)
{
    Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
    asset->GraphInputs.SetValue("Volume", Value(0.5f));
    asset->GraphOutputs.SetValue("Level", Value(0.0f));
    asset->LocalVariables.SetValue("Gain", Value(0.25f));

    std::unique_ptr<Node> input = Spawn(*asset, "Volume", PropertyKind::Input);
    EXPECT_EQ(input->Name, "Input");
    EXPECT_EQ(input->Category, "Input");
    EXPECT_EQ(Rgb(input->Color), "147 226 74");
    EXPECT_EQ(input->Type, NodeType::Blueprint);
    // The sides are swapped on purpose: a graph input is a source for the nodes inside the graph,
    // so its node has an output pin. A graph output is a sink and has an input pin.
    ASSERT_EQ(input->Outputs.size(), 1u);
    EXPECT_EQ(input->Outputs[0]->Name, "Volume");
    EXPECT_EQ(input->Outputs[0]->Kind, EPinKind::Output);
    EXPECT_EQ(input->Outputs[0]->Value, Value(0.5f));

    std::unique_ptr<Node> output = Spawn(*asset, "Level", PropertyKind::Output);
    EXPECT_EQ(output->Name, "Output");
    ASSERT_EQ(output->Inputs.size(), 1u);
    EXPECT_EQ(output->Inputs[0]->Kind, EPinKind::Input);

    struct Local {
        std::optional<bool> Getter;
        const char* Name;
        NodeType Type;
        bool Reads;
    };
    // The getter flag decides the side for local variables: true reads through an output pin,
    // false writes through an input pin, and both nodes carry the variable's own name. Without a
    // flag the node reads as well, but has the general name and the Blueprint type.
    for (const Local& c : { Local { true, "Gain", NodeType::Simple, true }, Local { false, "Gain", NodeType::Simple, false },
                            Local { std::nullopt, "Local Variable", NodeType::Blueprint, true } }) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<Node> node = Spawn(*asset, "Gain", PropertyKind::LocalVariable, c.Getter);
        EXPECT_EQ(node->Name, c.Name);
        EXPECT_EQ(node->Category, "Local Variable");
        EXPECT_EQ(node->Type, c.Type);
        EXPECT_EQ(node->Outputs.size(), c.Reads ? 1u : 0u);
        EXPECT_EQ(node->Inputs.size(), c.Reads ? 0u : 1u);
    }

    LogCapture log;
    // Property names are case-sensitive, so "volume" does not find "Volume", and the message
    // repeats the name as it was asked for.
    EXPECT_FALSE(Spawn(*asset, "volume", PropertyKind::Input));
    EXPECT_TRUE(log.Contains("SpawnGraphPropertyNode() - property with the name \"volume\" doesn't exist!")) << log.Text();
    // An unsuitable kind is refused without a message, unlike an unknown name. Comparing the whole
    // text before and after catches any new line, whatever its wording.
    const std::string before = log.Text();
    EXPECT_FALSE(Spawn(*asset, "Volume", PropertyKind::Invalid));
    EXPECT_FALSE(Spawn(*asset, "Volume", PropertyKind(4)));
    EXPECT_EQ(log.Text(), before);
}

TEST(SoundGraphCataloguePropertyNodes, PinTypeOfTheValue)
{
    Value ints = GraphValue::CreateEmptyArray();
    ints.AddArrayElement(Value(int32_t(1)));
    ints.AddArrayElement(Value(int32_t(2)));
    // The "Type" member, not the class name "Thing", is what the message about custom types
    // reports.
    Value custom = GraphValue::CreateObject("Thing");
    custom.AddMember("Type", Value("X"));
    struct Case {
        const char* What;
        Value Property;
        ESGPinType Type;
        const char* Colour;
        EPinStorage Storage;
    };
    // A 64-bit integer and a UUID both become audio asset pins. An array takes the pin type and
    // colour of its elements and differs by its storage alone. The audio object and the custom
    // type both fall back to Flow, but the custom type is the one that logs.
    const Case cases[] = {
        { "int64", Value(int64_t(12)), ESGPinType::AudioAsset, "51 150 215", EPinStorage::Value },
        { "uuid", Nodes::ToPinValue(UUID(3)), ESGPinType::AudioAsset, "51 150 215", EPinStorage::Value },
        { "int array", ints, ESGPinType::Int, "68 201 156", EPinStorage::Array },
        { "audio object", Nodes::ToPinValue(SoundGraph::SGTypes::TSGAudio {}), ESGPinType::Flow, "200 200 200", EPinStorage::Value },
        { "string", Value("s"), ESGPinType::String, "194 75 227", EPinStorage::Value },
        { "custom type", custom, ESGPinType::Flow, "200 200 200", EPinStorage::Value },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
        asset->GraphInputs.SetValue("P", c.Property);
        // Created anew for each case, so a message from the custom type cannot count for another
        // case.
        LogCapture log;
        std::unique_ptr<Node> node = Spawn(*asset, "P", PropertyKind::Input);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->Outputs[0]->GetType(), int(c.Type));
        EXPECT_EQ(Rgb(node->Color), c.Colour);
        EXPECT_EQ(node->Outputs[0]->Storage, c.Storage);
        EXPECT_EQ(node->Outputs[0]->Value, c.Property);
        // Tests both directions: the message must appear for the custom type and be absent for the
        // others. The std::string makes this a comparison of text; two char pointers would compare
        // addresses.
        EXPECT_EQ(log.Contains("Found pin with custom type X, need to handle it!"), std::string(c.What) == "custom type") << log.Text();
    }
}

// A value no pin can carry costs its own node only: the document around it still reads.
TEST(SoundGraphCataloguePropertyNodes, AValueNoPinCarriesIsSkipped)
{
    Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
    asset->GraphInputs.SetValue("Mixed", MixedArray());
    // Here the "Type" member exists but holds an integer, so reading it as a type name fails.
    Value notText = GraphValue::CreateObject("Thing");
    notText.AddMember("Type", Value(int32_t(3)));
    asset->GraphInputs.SetValue("Odd", notText);
    LogCapture log;
    EXPECT_FALSE(Spawn(*asset, "Mixed", PropertyKind::Input));
    EXPECT_TRUE(log.Contains("SpawnGraphPropertyNode() - property \"Mixed\" holds a value no pin can carry: "
                             "This array does not contain a single element type"))
        << log.Text();
    EXPECT_FALSE(Spawn(*asset, "Odd", PropertyKind::Input));
    EXPECT_TRUE(log.Contains("property \"Odd\" holds a value no pin can carry: Value is not a string")) << log.Text();

    SoundGraphGraphSerializer serializer;
    Ref<SoundGraphAsset> read;
    // The document holds the same mixed array as above behind node 1, and an unrelated comment as
    // node 3. Reading must succeed and keep the comment, with the input node left out.
    ASSERT_TRUE(serializer.DeserializeFromYAML(
        "Nodes:\n  - {ID: 1, Category: Input, Name: Input, Inputs: [], Outputs: [{ID: 2, Name: Mixed, Type: Flow, Storage: Array}]}\n"
        "  - {ID: 3, Category: Utility, Name: Note, Type: Comment}\nLinks: []\n"
        "GraphInputs: {Type: Object, Value: {ClassName: PropertySet, Members: {Mixed: {Type: Array, Value: [{Type: int, Value: 1}, "
        "{Type: string, Value: two}]}}}}\n",
        read));
    ASSERT_EQ(read->Nodes.size(), 1u);
    EXPECT_EQ(read->Nodes[0]->Name, "Note");
}

// The compile names each entry's processor, which the runtime's processor registry must know.
TEST(SoundGraphCataloguePropertyNodes, EveryEntryHasAKnownProcessor)
{
    size_t entries = 0;
    for (const auto& [category, names] : SoundGraph::NodeRegistry()) {
        for (const auto& [name, creator] : names) {
            const SoundGraph::EntryProcessor* processor = SoundGraph::FindProcessorOfEntry(category, name);
            // `&&` binds tighter than `||`: the exceptions are all of "Utility", and "Base" apart
            // from "Wave Player". These entries must have no processor, so giving one of them a
            // processor means changing this condition too.
            if (category == "Base" && name != "Wave Player" || category == "Utility") {
                EXPECT_EQ(processor, nullptr) << name;
                continue;
            }
            ASSERT_NE(processor, nullptr) << name;
            LogCapture log;
            // Finding a name in the table is not enough. The factory must also be able to build
            // it, which catches a misspelt or unregistered processor name.
            EXPECT_TRUE(SoundGraph::Factory::Create(Identifier(processor->ProcessorName), UUID(1))) << name << ": " << processor->ProcessorName;
            ++entries;
        }
    }
    // The count keeps the loop from passing on an empty or partly filled registry. It changes
    // whenever an entry with a processor is added or removed.
    EXPECT_EQ(entries, 47u);
    // An entry's title and its processor name can be equal, as for "Add (Audio)", or differ, as
    // for "Add (Float)" and "Add<float>", so neither can stand in for the other.
    EXPECT_EQ(SoundGraph::FindProcessorOfEntry("Math", "Add (Audio)")->ProcessorName, "Add (Audio)");
    EXPECT_EQ(SoundGraph::FindProcessorOfEntry("Math", "Add (Float)")->ProcessorName, "Add<float>");
    EXPECT_EQ(SoundGraph::FindProcessorOfEntry("Math", "Nothing"), nullptr);
}
