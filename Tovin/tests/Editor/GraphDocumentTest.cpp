/*
 * Checks how graph documents are read and written, from single nodes up to whole files. The node
 * tests hand stored pins and nodes straight to the deserialization factory; the document tests go
 * through DeserializeFromYAML and SerializeToYAML. Round trips compare the text of a second write
 * with the first, then look into the read asset for content that equal texts alone wouldn't prove.
 * Messages are read from a log capture, which has to exist before the call it observes. Where a
 * test depends on which handles are memory-only, it installs a manager that answers that.
 */
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include "Support/LogCapture.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/GraphNodeReconstruction.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PropertyNodes.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/NodeGraph/SpecialNodes.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using GraphValue::Value;
using Factory = DefaultGraphSerializer::DeserializationFactory;

namespace {
    bool Console(const Testing::LogCapture& log, const std::string& text) { return log.ConsoleText().find(text) != std::string::npos; }

    Factory::PinCandidate Stored(const char* name, const char* type, Value value)
    {
        Factory::PinCandidate pin;
        pin.Name = name;
        pin.TypeString = type;
        pin.Value = std::move(value);
        return pin;
    }

    // ConstructNode takes a candidate list or std::nullopt for each side; the return converts a
    // plain vector to that parameter type.
    Factory::Candidates CandidatePins(std::vector<Factory::PinCandidate> pins) { return pins; }

    Factory::NodeCandidate Candidate(const char* category, const char* name, uint32_t inputs = 0, uint32_t outputs = 0)
    {
        Factory::NodeCandidate candidate;
        candidate.Category = category;
        candidate.Name = name;
        candidate.NumInputs = inputs;
        candidate.NumOutputs = outputs;
        return candidate;
    }

    // A node of the motion catalogue, its pins numbered, appended to a graph of the asset.
    Node* Add(MotionGraphAsset& asset, UUID graph, Node* node)
    {
        // Gives each pin a new ID and its owner's ID. Links refer to pin IDs, so pins have to be
        // in the node before it is added.
        for (auto* pins : { &node->Inputs, &node->Outputs }) {
            for (Pin* pin : *pins) {
                pin->ID = UUID();
                pin->NodeID = node->ID;
            }
        }
        asset.Nodes[graph].push_back(node);
        // Indexing creates an empty entry when there is none and leaves an existing one as it is,
        // so a graph that gets a node also has links and a state to write.
        asset.Links[graph];
        asset.GraphState[graph];
        return node;
    }

    Node* Spawn(const Nodes::NodeCatalogue& catalogue, const char* category, const char* name)
    {
        Node* node = Nodes::SpawnNodeStatic(catalogue, category, name);
        // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
        // function that returns one. A missing entry is reported by category and name.
        EXPECT_TRUE(node) << category << " / " << name;
        return node;
    }

    // Every memory-only handle the test names, as the active manager reports them.
    class MemoryAssets : public Testing::StubAssetManager<> {
    public:
        explicit MemoryAssets(std::vector<AssetHandle> handles) : m_Handles(std::move(handles)) {}
        bool IsMemoryAsset(AssetHandle handle) override { return std::find(m_Handles.begin(), m_Handles.end(), handle) != m_Handles.end(); }

    private:
        std::vector<AssetHandle> m_Handles;
    };

    struct ActiveManager {
        explicit ActiveManager(std::vector<AssetHandle> memory) { Project::SetActiveAssetManager(Ref<MemoryAssets>::Create(std::move(memory))); }
        // The manager is global to the project, so it is cleared at the end of the scope;
        // otherwise the next test would run with this one's handles.
        ~ActiveManager() { Project::SetActiveAssetManager(nullptr); }
    };
}

TEST(GraphDocumentNodes, PropertyAndSpecialNodesAreRebuilt)
{
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    asset->LocalVariables.SetValue("Count", Value(int32_t(2)));
    const Factory factory = MotionGraph::MakeDeserializationFactory(*asset);

    std::unique_ptr<Node> getter(factory.ConstructNode(Candidate("Local Variable", "Count", 0, 1), std::nullopt,
                                                       CandidatePins({ Stored("Count", "Int", Value(int32_t(2))) })));
    ASSERT_TRUE(getter);
    EXPECT_EQ(getter->Name, "Count");
    EXPECT_EQ(getter->Type, NodeType::Simple);
    EXPECT_EQ(getter->Outputs.size(), 1u);
    // This candidate's own name is 'Local Variable', not the variable's. The setter finds its
    // variable through the stored input pin, so its pin is named 'Count'.
    std::unique_ptr<Node> setter(
        factory.ConstructNode(Candidate("Local Variable", "Local Variable", 1, 0), CandidatePins({ Stored("Count", "Int", {}) }), std::nullopt));
    ASSERT_TRUE(setter);
    EXPECT_EQ(setter->Inputs.size(), 1u);
    EXPECT_EQ(setter->Inputs[0]->Name, "Count");
    EXPECT_EQ(factory.ConstructNode(Candidate("Invalid", "x"), std::nullopt, std::nullopt), nullptr);

    Factory::NodeCandidate comment = Candidate("Utility", "remember the feet");
    // For a comment the stored name is the text itself. The type tells the factory so, as the text
    // can't be found as a catalogue entry.
    comment.Type = NodeType::Comment;
    std::unique_ptr<Node> note(factory.ConstructNode(comment, std::nullopt, std::nullopt));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Name, "remember the feet");
    EXPECT_EQ(note->Type, NodeType::Comment);

    // The stored name SegmentIK gives the LimbIK entry. The eight pins come from the catalogue, as
    // the candidate has none.
    std::unique_ptr<Node> segment(factory.ConstructNode(Candidate("Inverse Kinematics", "SegmentIK"), std::nullopt, std::nullopt));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->Name, "LimbIK");
    EXPECT_EQ(segment->Inputs.size(), 8u) << "the registry's LimbIK";

    // A transition gets one Flow pin per stored "Transition" pin, keeping its ID; so does a state.
    Factory::PinCandidate in = Stored("Transition", "Flow", {}), out = Stored("Transition", "Flow", {});
    in.ID = 71;
    out.ID = 72;
    // Same name and type as the first pin; only the ID differs, so the checks on 71 and 73 show
    // that both are kept, in order.
    Factory::PinCandidate in2 = in;
    in2.ID = 73;
    std::unique_ptr<Node> transition(factory.ConstructNode(Candidate("StateMachine", "Transition", 2, 0), CandidatePins({ in, in2 }), std::nullopt));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->Category, "StateMachine");
    EXPECT_EQ(transition->Name, "Transition");
    EXPECT_EQ(transition->Color, glm::vec4(0.0f));
    EXPECT_EQ(transition->Type, NodeType::Subroutine);
    EXPECT_EQ(transition->GetNodeKind(), 4);
    ASSERT_EQ(transition->Inputs.size(), 2u);
    EXPECT_EQ(transition->Inputs[0]->ID, 71u);
    EXPECT_EQ(transition->Inputs[1]->ID, 73u);
    EXPECT_EQ(transition->Inputs[1]->GetType(), 0);
    std::unique_ptr<Node> state(factory.ConstructNode(Candidate("StateMachine", "State", 0, 2), std::nullopt,
                                                      CandidatePins({ Stored("joint States A", "JointStates", {}), out })));
    ASSERT_TRUE(state);
    ASSERT_EQ(state->Outputs.size(), 2u);
    EXPECT_EQ(state->Outputs[1]->ID, 72u);
    EXPECT_EQ(state->Outputs[1]->Kind, EPinKind::Output);
}

TEST(GraphDocumentNodes, StoredPinsAreCheckedAgainstTheCatalogue)
{
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    const Factory factory = MotionGraph::MakeDeserializationFactory(*asset);
    const Factory::NodeCandidate node = Candidate("Math", "Add (Float)");
    const Value site = Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>");
    const Value effector = Utils::MakeObjectWithString("TEndEffector", "Value", "hand");

    // FactoryType and FactoryValue describe the pin as the catalogue would make it, Pin what the
    // document holds. Result is the value expected after the two are matched.
    struct Case {
        const char* What;
        Factory::PinCandidate Pin;
        int FactoryType;
        Value FactoryValue;
        bool Accepted;
        Value Result;
        const char* Logged;
    };
    // Accepting a pin and taking over its value are separate. An Int 4 stored for a Float pin is
    // accepted, but the pin keeps 0.0 and a message is logged. A renamed pin logs too and still
    // takes its 2.0. The string "1.5" and a void value are taken over as they are. Only the
    // unknown type name is refused.
    const Case cases[] = {
        { "older type name", Stored("Chain Root", "EndEffector", effector), 9, site, true, effector, nullptr },
        { "Int where Float", Stored("Value1", "Int", Value(int32_t(4))), 3, Value(0.0f), true, Value(0.0f), "does not match the Pin type" },
        { "Float as string", Stored("Value1", "Float", Value("1.5")), 3, Value(0.0f), true, Value("1.5"), nullptr },
        { "void", Stored("Value1", "Float", Value()), 3, Value(0.0f), true, Value(), nullptr },
        { "other value type", Stored("Value1", "Float", Value(true)), 3, Value(0.0f), true, Value(0.0f), "does not match the Value type" },
        { "renamed", Stored("Value 1", "Float", Value(2.0f)), 3, Value(0.0f), true, Value(2.0f), "does not match the Pin name" },
        { "unknown type", Stored("Value1", "Quaternion", Value(2.0f)), 3, Value(0.0f), false, Value(0.0f), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Testing::LogCapture log;
        std::unique_ptr<Pin> pin(MotionGraph::CreatePinOfType(c.FactoryType, c.FactoryType == 9 ? "Chain Root" : "Value1"));
        pin->Value = c.FactoryValue;
        EXPECT_EQ(factory.DeserializePin(c.Pin, pin.get(), node), c.Accepted);
        EXPECT_EQ(pin->Value, c.Result);
        // Null means the case makes no claim about the log, not that the log has to be empty.
        if (c.Logged) {
            EXPECT_TRUE(Console(log, c.Logged)) << log.ConsoleText();
        }
    }
}

TEST(GraphDocumentNodes, BlendSpaceKeys)
{
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    const Factory factory = MotionGraph::MakeDeserializationFactory(*asset);
    struct Case {
        const char* Name;
        std::vector<std::string> Keys;
    };
    // Just the exact name 'Blend Space' writes all four keys. 'Blend Space Vertex' and 'Blend
    // Spaces' write the offset alone, 'Blend' writes nothing.
    for (const Case& c : { Case { "Blend Space Vertex", { "Offset" } }, Case { "Blend Space", { "Offset", "Scale", "LerpSecondsPerUnit", "ShowDetails" } },
                           Case { "Blend Spaces", { "Offset" } }, Case { "Blend", {} } }) {
        SCOPED_TRACE(c.Name);
        MotionGraph::Types::Node node(c.Name, glm::vec4(1.0f));
        node.Offset = { 1.0f, 2.0f };
        node.Scale = { 3.0f, 4.0f };
        node.ShowDetails = true;
        YAML::Emitter out;
        out << YAML::BeginMap;
        MotionGraph::SerializeBlendSpaceKeys(out, &node);
        out << YAML::EndMap;
        const YAML::Node written = YAML::Load(out.c_str());
        // Collected in document order, so the comparison also fixes the order the keys are written
        // in.
        std::vector<std::string> keys;
        for (const auto& entry : written)
            keys.push_back(entry.first.as<std::string>());
        EXPECT_EQ(keys, c.Keys);

        // A fresh node has a zero offset and hidden details, so a key that wasn't written shows as
        // that default. For 'Blend' the offset stays (0, 0) instead of (1, 2).
        MotionGraph::Types::Node read(c.Name, glm::vec4(1.0f));
        factory.OnNodeDeserialized(written, &read);
        EXPECT_EQ(read.Offset, c.Keys.empty() || c.Keys[0] != "Offset" ? glm::vec2(0.0f) : glm::vec2(1.0f, 2.0f));
        EXPECT_EQ(read.ShowDetails, c.Keys.size() == 4);
    }

    Testing::LogCapture log;
    MotionGraph::Types::Node space("Blend Space", glm::vec4(1.0f));
    // Starts as true so that the false expected below can only come from the failed conversion.
    // The bad value doesn't stop the rest either: the scale is still read as (5, 6).
    space.ShowDetails = true;
    factory.OnNodeDeserialized(YAML::Load("{ShowDetails: maybe, Scale: [5, 6]}"), &space);
    EXPECT_FALSE(space.ShowDetails);
    EXPECT_EQ(space.Scale, glm::vec2(5.0f, 6.0f));
    EXPECT_TRUE(Console(log, "bad conversion")) << log.ConsoleText();
}

TEST(GraphDocument, TargetHandles)
{
    struct Case {
        const char* Text;
        uint64_t Mesh;
        std::vector<const char*> Logged;
    };
    // A missing or unreadable mesh isn't a failure: the handle becomes 0 and the old format
    // message is logged. 'abc' logs the failed conversion first.
    const Case cases[] = {
        { "GraphState: s", 0, { "Old animation graph asset format detected.  Please re-initialize the mesh for animation graph 'a.tanimgraph'!" } },
        { "Mesh: abc", 0, { "bad conversion", "Old animation graph asset format detected." } },
        { "Mesh: 42", 42, {} },
        { "", 0, { "Old animation graph asset format detected." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Testing::LogCapture log;
        Ref<AnimationGraphAsset> asset;
        EXPECT_TRUE(DeserializeFromYAML(c.Text, "a.tanimgraph", asset));
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->Mesh, c.Mesh);
        size_t at = 0;
        for (const char* line : c.Logged) {
            // Each search starts at the previous hit, which enforces the order. Once a line is
            // missing, the position is npos and the later searches fail as well.
            at = log.ConsoleText().find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << log.ConsoleText();
        }
        if (c.Logged.empty()) {
            EXPECT_EQ(log.ConsoleText(), "");
        }
    }

    Testing::LogCapture log;
    Ref<MotionGraphAsset> motion;
    EXPECT_TRUE(DeserializeFromYAML("GraphState: s", "m.tmograph", motion));
    // Without a Model key the motion target becomes the highest 64-bit value rather than 0, and
    // nothing is logged, unlike the animation mesh above.
    EXPECT_EQ(motion->Model, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(log.ConsoleText(), "");
}

TEST(GraphDocument, UnreadableDocumentsFailWithTheirName)
{
    struct Case {
        const char* What;
        std::string Text;
        const char* Logged;
    };
    // Each text is well-formed YAML with the wrong content for a graph document, so it parses and
    // fails while being read. Where no message is listed, the log isn't checked.
    const Case cases[] = {
        { "graph without links", "Model: 1\n0: {Nodes: []}\n", nullptr },
        { "nodes in a map", "Model: 1\n0: {Nodes: {a: 1}, Links: []}\n", "Failed to read graph document 'm.tmograph': " },
        { "refused pin", "Nodes:\n  - {ID: 1, Category: Logic, Name: Not, Inputs: [{Name: Value, Type: Nonsense}], Outputs: []}\nLinks: []\n",
          "Failed to read graph document 'm.tmograph': Failed to deserialize/validate input Pin 'Value' for a Node 'Not'." },
        { "scalar root", "just text", "Failed to read graph document 'm.tmograph': " },
        { "non-numeric graph key", "Model: 1\nabc: {Nodes: [], Links: []}\n", "Failed to read graph document 'm.tmograph': " },
        { "scalar node", "Nodes: [5]\nLinks: []\n", "Failed to read graph document 'm.tmograph': " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Testing::LogCapture log;
        Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
        // Holding the old asset keeps its memory in use, so a new asset can't land at the same
        // address and make the pointer check below fail by chance.
        const Ref<MotionGraphAsset> old = asset;
        asset->Model = 9;
        EXPECT_FALSE(DeserializeFromYAML(c.Text, "m.tmograph", asset));
        ASSERT_TRUE(asset);
        EXPECT_NE(asset.Raw(), old.Raw());
        EXPECT_EQ(asset->Model, 0u);
        // The caller is left with a new, empty asset: just the root graph without nodes. The size
        // comes first because indexing would add a missing root entry.
        EXPECT_EQ(asset->Nodes.size(), 1u);
        EXPECT_TRUE(asset->Nodes[0].empty());
        if (c.Logged) {
            EXPECT_TRUE(Console(log, c.Logged)) << log.ConsoleText();
        }
    }

    Testing::LogCapture log;
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    // Text that isn't YAML at all is different: the asset passed in stays in place, so a raw
    // pointer is enough to compare with.
    MotionGraphAsset* old = asset.Raw();
    EXPECT_FALSE(DeserializeFromYAML("Nodes: [", "m.tmograph", asset));
    EXPECT_EQ(asset.Raw(), old);
    EXPECT_NE(log.ConsoleText().find("critical"), std::string::npos) << log.ConsoleText();
}

TEST(GraphDocument, GraphsAreWrittenInUnsignedOrderUnderTheirOwnIDs)
{
    // The high ID is 9223372036854775809. Read as signed it would be negative and sort before 0;
    // unsigned it comes last. 0x1234 is 4660 and serves both as graph ID and as memory-only target
    // handle.
    const uint64_t high = (1ull << 63) + 1, memory = 0x1234;
    ActiveManager manager({ memory });
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    asset->Model = memory;
    // Added out of order, so the sorted keys can't be the order of insertion. The cast gives the
    // list one element type.
    for (uint64_t id : { high, uint64_t(5), memory }) {
        asset->Nodes[id];
        asset->Links[id];
        asset->GraphState[id] = "state " + std::to_string(id);
    }
    Add(*asset, memory, Spawn(MotionGraph::GraphNodeRegistry(), "Logic", "Not"));
    const std::string text = SerializeToYAML(asset);
    const YAML::Node root = YAML::Load(text);
    std::vector<std::string> keys;
    for (const auto& entry : root)
        keys.push_back(entry.first.as<std::string>());
    // Graph 0 appears though nothing here adds it. The IDs are sorted as numbers: as text, 4660
    // would come before 5.
    EXPECT_EQ(keys, (std::vector<std::string> { "Model", "0", "5", "4660", std::to_string(high), "GraphInputs", "GraphOutputs", "LocalVariables" }));
    // The target is an asset handle: a memory-only one is written as 0.
    EXPECT_EQ(root["Model"].as<uint64_t>(), 0u);
    EXPECT_FALSE(root["Prototype"].IsDefined());

    Ref<MotionGraphAsset> read;
    ASSERT_TRUE(DeserializeFromYAML(text, "m.tmograph", read));
    EXPECT_TRUE(read->Nodes[0].empty());
    ASSERT_EQ(read->Nodes[memory].size(), 1u);
    EXPECT_EQ(read->GraphState[memory], "state 4660");
    EXPECT_EQ(read->GraphState[high], "state " + std::to_string(high));
}

TEST(GraphDocument, SingleGraphLayoutReadsAsTheRoot)
{
    Ref<MotionGraphAsset> asset;
    // Nodes at the top level belong to the root graph, 0. With this layout the numbered graph 12
    // is not read, so node 9 is kept and node 10 isn't.
    ASSERT_TRUE(DeserializeFromYAML("Model: 3\nNodes:\n  - {ID: 9, Category: Logic, Name: Not}\nLinks: []\nGraphState: s\n"
                                    "12: {Nodes: [{ID: 10, Category: Logic, Name: Not}], Links: []}\n",
                                    "m.tmograph", asset));
    EXPECT_EQ(asset->Nodes.size(), 1u);
    ASSERT_EQ(asset->Nodes[0].size(), 1u);
    EXPECT_EQ(asset->Nodes[0][0]->ID, 9u);
    EXPECT_EQ(asset->GraphState[0], "s");
}

// A motion document with every node kind, sub-graphs, property sets and a blend space reads back into
// the same text.
TEST(GraphDocument, MotionDocumentRoundTrip)
{
    // No handle is memory-only here, so the target 77 is written as it is and can be checked after
    // reading.
    ActiveManager manager({});
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    asset->Model = 77;
    asset->GraphInputs.SetValue("Speed", Value(1.5f));
    asset->GraphOutputs.SetValue("Done", Value(false));
    asset->LocalVariables.SetValue("Count", Value(int32_t(3)));

    // The order of these calls is the node order in the root. The multiply node is the sixth,
    // which is why it is read back as index 5 further down.
    Node* machine = Add(*asset, 0, Spawn(MotionGraph::GraphNodeRegistry(), "Motion", "State Machine"));
    Node* space = Add(*asset, 0, Spawn(MotionGraph::GraphNodeRegistry(), "Blend", "Blend Space"));
    static_cast<Nodes::GraphNode*>(space)->Scale = { 2.0f, 3.0f };
    static_cast<Nodes::GraphNode*>(space)->ShowDetails = true;
    Node* input = Add(*asset, 0, MotionGraph::SpawnGraphPropertyNode(*asset, "Speed", PropertyKind::Input));
    Add(*asset, 0, MotionGraph::SpawnGraphPropertyNode(*asset, "Count", PropertyKind::LocalVariable, true));
    Add(*asset, 0, MotionGraph::SpawnGraphPropertyNode(*asset, "Done", PropertyKind::Output));
    Node* multiply = Add(*asset, 0, Spawn(MotionGraph::GraphNodeRegistry(), "Math", "Multiply (Float)"));
    multiply->Inputs[1]->Value = Value(4.0f);
    Add(*asset, 0, Spawn(MotionGraph::GraphNodeRegistry(), "Inverse Kinematics", "LimbIK"));
    Add(*asset, 0, Spawn(MotionGraph::GraphNodeRegistry(), "Utility", "Comment"))->Name = "feet";
    Add(*asset, 0, Spawn(MotionGraph::GraphNodeRegistry(), "Motion", "Output"));
    asset->Links[0].emplace_back(input->Outputs[0]->ID, multiply->Inputs[0]->ID);

    Node* state = Add(*asset, machine->ID, Spawn(MotionGraph::StateMachineNodeRegistry(), "StateMachine", "State"));
    Node* quick = Add(*asset, machine->ID, Spawn(MotionGraph::StateMachineNodeRegistry(), "StateMachine", "Quick State"));
    Node* transition = MotionGraph::CreateStateTransitionNode();
    // Category and pins are filled in before Add, which numbers only the pins it finds.
    transition->Category = "StateMachine";
    transition->Inputs.push_back(MotionGraph::CreatePinOfType(0, "Transition"));
    transition->Outputs.push_back(MotionGraph::CreatePinOfType(0, "Transition"));
    Add(*asset, machine->ID, transition);
    state->Outputs.push_back(MotionGraph::CreatePinOfType(0, "Transition"));
    quick->Inputs.push_back(MotionGraph::CreatePinOfType(0, "Transition"));
    // These pins were attached after their nodes had been added, so Add never numbered them and
    // they need IDs here before the link can use them.
    state->Outputs.back()->ID = UUID();
    quick->Inputs.back()->ID = UUID();
    asset->Links[machine->ID].emplace_back(state->Outputs.back()->ID, transition->Inputs[0]->ID);
    asset->GraphState[machine->ID] = "{\"zoom\": 1}";
    Add(*asset, transition->ID, Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Transition", "Output"));
    Add(*asset, state->ID, Spawn(MotionGraph::GraphNodeRegistry(), "Motion", "Rest Pose"));
    Node* vertex = Add(*asset, space->ID, Spawn(MotionGraph::BlendSpaceNodeRegistry(), "BlendSpace", "Blend Space Vertex"));
    static_cast<Nodes::GraphNode*>(vertex)->Offset = { 0.25f, -1.0f };

    Testing::LogCapture log;
    const std::string first = SerializeToYAML(asset);
    Ref<MotionGraphAsset> read;
    ASSERT_TRUE(DeserializeFromYAML(first, "m.tmograph", read));
    EXPECT_EQ(log.ConsoleText(), "");
    // Equal texts wouldn't show something the writer dropped the first time, so the checks below
    // look at the values themselves.
    EXPECT_EQ(SerializeToYAML(read), first);
    EXPECT_EQ(read->Model, 77u);
    // The root and the graphs owned by the machine, the transition, the state and the blend space.
    EXPECT_EQ(read->Nodes.size(), 5u);
    EXPECT_EQ(read->Nodes[0][5]->Inputs[1]->Value, Value(4.0f));
    EXPECT_EQ(static_cast<Nodes::GraphNode*>(read->Nodes[space->ID][0])->Offset, glm::vec2(0.25f, -1.0f));
    EXPECT_EQ(read->Links[machine->ID][0].EndPinID, transition->Inputs[0]->ID);
    EXPECT_EQ(read->LocalVariables.GetValue("Count"), Value(int32_t(3)));
}

namespace {
    // What a document holds of a node: identity, pins with their IDs and values.
    std::string NodeText(const Node& node)
    {
        // Inputs come before outputs, and an array pin gets "[]" after its type, so a change of
        // storage shows as well.
        std::string text = std::to_string(uint64_t(node.ID)) + " " + node.Category + "/" + node.Name + " " + std::to_string(int(node.Type));
        for (const auto* pins : { &node.Inputs, &node.Outputs })
            for (const Pin* pin : *pins)
                text += " " + std::to_string(uint64_t(pin->ID)) + ":" + pin->Name + ":" + std::string(pin->GetTypeString()) +
                        (pin->Storage == EPinStorage::Array ? "[]" : "");
        return text;
    }
}

// A document of one node of every entry (the vertex and the states in their sub-graphs) reads through the
// catalogue, writes back and reads again into the same nodes, pins, values and links.
TEST(AnimationCatalogueDocument, EveryEntryReadsWritesAndReadsAgain)
{
    Testing::LogCapture log;
    const std::string text = Testing::ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "EveryEntry.tanimgraph");
    Ref<AnimationGraphAsset> first, second;
    ASSERT_TRUE(DeserializeFromYAML(text, "EveryEntry.tanimgraph", first));
    // The file's own text isn't compared with this one, so its layout may differ. From the first
    // write on the text has to be stable.
    const std::string written = SerializeToYAML(first);
    ASSERT_TRUE(DeserializeFromYAML(written, "EveryEntry.tanimgraph", second));
    EXPECT_EQ(SerializeToYAML(second), written);
    EXPECT_FALSE(log.Contains("SpawnNodeStatic()")) << log.Text();

    size_t nodes = 0;
    ASSERT_EQ(first->Nodes.size(), second->Nodes.size());
    for (const auto& [graph, list] : first->Nodes) {
        // at() throws for a graph the second read lost, where indexing would quietly add an empty
        // one.
        const std::vector<Node*>& again = second->Nodes.at(graph);
        ASSERT_EQ(list.size(), again.size());
        for (size_t i = 0; i < list.size(); i++) {
            EXPECT_EQ(NodeText(*list[i]), NodeText(*again[i]));
            // NodeText leaves the values out, so they are compared here pin by pin.
            for (size_t p = 0; p < list[i]->Inputs.size(); p++)
                EXPECT_EQ(list[i]->Inputs[p]->Value, again[i]->Inputs[p]->Value) << list[i]->Name << " / " << list[i]->Inputs[p]->Name;
        }
        nodes += list.size();
        ASSERT_EQ(first->Links.at(graph).size(), second->Links.at(graph).size());
        for (size_t l = 0; l < first->Links.at(graph).size(); l++)
            EXPECT_EQ(first->Links.at(graph)[l].EndPinID, second->Links.at(graph)[l].EndPinID);
    }
    // 58 nodes in total. Both reads dropping the same node would pass the comparisons above; the
    // fixed count catches it.
    EXPECT_EQ(nodes, 54u + 1u + 3u);
    EXPECT_EQ(first->Links.at(0).size(), 1u);
}

TEST(AnimationCatalogueDocument, StoredStateMachineNodes)
{
    AnimationGraphAsset asset;
    const Factory factory = AnimationGraph::MakeDeserializationFactory(asset);
    // A stored transition keeps its "Transition" pins with their IDs; pins of other names are not made.
    Factory::PinCandidate in = Stored("Transition", "Flow", {}), out = Stored("Transition", "Flow", {}), other = Stored("X", "Flow", {});
    in.ID = 81;
    out.ID = 82;
    // Two inputs are stored, but only the one named 'Transition' becomes a pin, whatever the
    // candidate's count of 2 says.
    std::unique_ptr<Node> transition(factory.ConstructNode(Candidate("StateMachine", "Transition", 2, 1), CandidatePins({ in, other }), CandidatePins({ out })));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->Name, "Transition");
    EXPECT_EQ(transition->Color, glm::vec4(0.0f));
    EXPECT_EQ(transition->Type, NodeType::Subroutine);
    ASSERT_EQ(transition->Inputs.size(), 1u);
    ASSERT_EQ(transition->Outputs.size(), 1u);
    EXPECT_EQ(transition->Inputs[0]->ID, 81u);
    EXPECT_EQ(transition->Outputs[0]->ID, 82u);
    EXPECT_EQ(transition->Outputs[0]->GetTypeString(), "Flow");

    Testing::LogCapture log;
    // A known category with an unknown name gives null and a message naming both.
    EXPECT_EQ(factory.ConstructNode(Candidate("StateMachine", "Foo"), std::nullopt, std::nullopt), nullptr);
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category StateMachine does not contain node type Foo"));
}
