/*
 * Checks how DefaultGraphSerializer writes a node graph to YAML and reads it back. Load parses a
 * text, reads the nodes through the factory that TestRegistry makes, then reads the links.
 * ConstructNode builds a node with the registry's pins, and the serializer matches stored pins to
 * those by name and hands them to DeserializePin. Seen keeps the candidates the factory was asked
 * for, so a test can tell a node skipped before construction from one that was built and then
 * dropped.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "Support/LogCapture.h"
#include "Tovin/NodeGraph/DefaultGraphSerializer.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"

using namespace Tovin;
using GraphValue::Value;
using Factory = DefaultGraphSerializer::DeserializationFactory;

namespace {
    // Pin type numbers for CreatePinOfType. They have to agree with the type names in the stored
    // texts, since a value is copied when the stored "Bool" or "Float" equals the pin's own type
    // string.
    constexpr int Bool = 1, Float = 3;

    struct PinSpec {
        const char* Name;
        int Type;
    };
    struct NodeSpec {
        std::vector<PinSpec> Inputs;
        std::vector<PinSpec> Outputs;
    };

    // A registry of the test's own: nodes by stored name, pins of the motion graph's types; a stored pin
    // of the pin's own type is accepted and its value copied, unless the type text is "Refused".
    struct TestRegistry {
        std::map<std::string, NodeSpec> Nodes = {
            { "And", { { { "Value1", Bool }, { "Value2", Bool } }, { { "Out", Bool } } } },
            { "Not", { { { "Value", Bool } }, { { "Out", Bool } } } },
        };
        // Filled in the order the nodes are read and before the name is looked up, so an unknown
        // name is recorded too.
        std::vector<Factory::NodeCandidate> Seen;

        // ConstructNode captures this, so the registry has to outlive the factory it makes.
        Factory Make()
        {
            Factory factory;
            factory.ConstructNode = [this](const Factory::NodeCandidate& candidate, const Factory::Candidates&,
                                           const Factory::Candidates&) -> Node* {
                Seen.push_back(candidate);
                auto spec = Nodes.find(candidate.Name);
                if (spec == Nodes.end())
                    return nullptr;
                // Starts white, so a loaded node in another colour, such as the golden's 0.5 grey,
                // shows that the stored colour was applied. The raw pointer ends up in a Graph,
                // which deletes it.
                auto* node = new MotionGraph::Types::Node(candidate.Name, glm::vec4(1.0f));
                node->Category = candidate.Category;
                node->Description = candidate.Description;
                // Neither NodeID nor Kind is set in this factory, so the checks on them show what
                // loading did.
                for (const PinSpec& pin : spec->second.Inputs)
                    node->Inputs.push_back(MotionGraph::CreatePinOfType(pin.Type, pin.Name));
                for (const PinSpec& pin : spec->second.Outputs)
                    node->Outputs.push_back(MotionGraph::CreatePinOfType(pin.Type, pin.Name));
                return node;
            };
            // False makes the load throw. True accepts the pin even if the types differ, and the
            // pin then keeps the value it was created with.
            factory.DeserializePin = [](const Factory::PinCandidate& stored, Pin* pin, const Factory::NodeCandidate&) {
                if (stored.TypeString == "Refused")
                    return false;
                if (stored.TypeString == pin->GetTypeString())
                    pin->Value = stored.Value;
                return true;
            };
            return factory;
        }
    };

    // Owns its nodes. Loading appends to Nodes directly, so nodes read before an exception are
    // still deleted when the test ends.
    struct Graph {
        std::vector<Node*> Nodes;
        std::vector<Link> Links;
        ~Graph()
        {
            for (Node* node : Nodes)
                delete node;
        }
    };

    Pin* MakePin(UUID id, const char* name, bool value)
    {
        Pin* pin = MotionGraph::CreatePinOfType(Bool, name);
        pin->ID = id;
        pin->Value = Value(value);
        return pin;
    }

    bool Console(const Testing::LogCapture& log, const std::string& text)
    {
        return log.ConsoleText().find(text) != std::string::npos;
    }

    // A file that can't be opened gives an empty string, so the golden comparison then fails.
    std::string ReadFixture(const char* name)
    {
        std::ifstream file(std::string(TV_TEST_DATA_DIR) + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Nodes come first, so an exception from a node leaves the links unread. Either section may be
    // absent: several tests give just Nodes, and one gives just Links.
    void Load(const std::string& text, Graph& graph, TestRegistry& registry)
    {
        const YAML::Node root = YAML::Load(text);
        DefaultGraphSerializer::TryLoadNodes(root, graph.Nodes, registry.Make());
        DefaultGraphSerializer::TryLoadLinks(root, graph.Links);
    }

    // One "And" node entry with the given inputs ("Name: X" lines of pin maps).
    std::string AndWithInputs(const std::string& inputs)
    {
        // The argument follows "Inputs:" directly, so it has to begin with a space, as " []" does,
        // or with a line break, as StoredPin's text does. ID 7 is the NodeID that the pins are
        // checked against.
        return "Nodes:\n  - ID: 7\n    Category: Logic\n    Name: And\n    Inputs:" + inputs + "\n    Outputs: []\n";
    }

    // The text starts with a line break and an indent deeper than that of "Inputs:", so several
    // results can be joined with + into one list. A null id leaves the ID key out.
    std::string StoredPin(const char* name, bool value, const char* id = nullptr)
    {
        std::string pin = "\n      - {";
        if (id)
            pin += std::string("ID: ") + id + ", ";
        return pin + "Name: " + name + ", Type: Bool, Storage: Value, Value: {Type: bool, Value: " + (value ? "true" : "false") + "}}";
    }
}

// The worked example: two nodes and a link between them, written and read back.
TEST(NodeFormat, WorkedExampleWritesTheGoldenAndReadsBack)
{
    Graph graph;
    Node* andNode = new MotionGraph::Types::Node("And", glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    andNode->ID = 1001;
    andNode->Category = "Logic";
    andNode->Type = NodeType::Simple;
    andNode->Inputs = { MakePin(2001, "Value1", false), MakePin(2002, "Value2", true) };
    andNode->Outputs = { MakePin(2003, "Out", false) };
    Node* notNode = new MotionGraph::Types::Node("Not", glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    notNode->ID = 1002;
    notNode->Category = "Logic";
    notNode->Description = "inverts";
    notNode->Type = NodeType::Simple;
    notNode->Inputs = { MakePin(2004, "Value", false) };
    notNode->Outputs = { MakePin(2005, "Out", false) };
    graph.Nodes = { andNode, notNode };
    // Runs from And's output 2003 to Not's input 2004. Its colour is left alone, and the last
    // check expects white.
    Link& link = graph.Links.emplace_back(UUID(2003), UUID(2004));
    link.ID = 3001;

    YAML::Emitter out;
    // The two serialize calls write their Nodes and Links keys into a map that is already open, so
    // it has to be begun before them and ended after them.
    out << YAML::BeginMap;
    DefaultGraphSerializer::SerializeNodes(out, graph.Nodes);
    DefaultGraphSerializer::SerializeLinks(out, graph.Links);
    out << YAML::EndMap;
    const std::string golden = ReadFixture("NodeFormat.yaml");
    // The emitter's text has no final line break while the file ends with one, hence the one added
    // here.
    EXPECT_EQ(std::string(out.c_str()) + "\n", golden);

    TestRegistry registry;
    Graph read;
    Load(golden, read, registry);
    ASSERT_EQ(read.Nodes.size(), 2u);
    ASSERT_EQ(registry.Seen.size(), 2u);
    EXPECT_EQ(registry.Seen[0].ID, 1001u);
    EXPECT_EQ(registry.Seen[0].Type, NodeType::Simple);
    EXPECT_EQ(registry.Seen[0].NumInputs, 2u);
    EXPECT_EQ(registry.Seen[0].NumOutputs, 1u);
    EXPECT_EQ(registry.Seen[1].Description, "inverts");

    const Node& first = *read.Nodes[0];
    EXPECT_EQ(first.ID, 1001u);
    EXPECT_EQ(first.Color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    const uint64_t ids[] = { first.Inputs[0]->ID, first.Inputs[1]->ID, first.Outputs[0]->ID };
    EXPECT_EQ(ids[0], 2001u);
    EXPECT_EQ(ids[1], 2002u);
    EXPECT_EQ(ids[2], 2003u);
    EXPECT_EQ(first.Inputs[1]->Value, Value(true));
    EXPECT_EQ(first.Outputs[0]->NodeID, 1001u);
    EXPECT_EQ(first.Outputs[0]->Kind, EPinKind::Output);
    EXPECT_EQ(read.Nodes[1]->Inputs[0]->ID, 2004u);
    EXPECT_EQ(read.Nodes[1]->Color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(read.Links.size(), 1u);
    EXPECT_EQ(read.Links[0].ID, 3001u);
    EXPECT_EQ(read.Links[0].StartPinID, 2003u);
    EXPECT_EQ(read.Links[0].EndPinID, 2004u);
    EXPECT_EQ(read.Links[0].Color, glm::vec4(1.0f));
}

TEST(NodeFormat, WritesEmptyListsAndLeavesAnEmptyDescriptionOut)
{
    Graph graph;
    // Just a name and a colour are given, so the Blueprint type checked below is the one a new
    // node starts with.
    graph.Nodes.push_back(new MotionGraph::Types::Node("Lonely", glm::vec4(1.0f)));
    graph.Nodes[0]->ID = 5;
    YAML::Emitter out;
    out << YAML::BeginMap;
    DefaultGraphSerializer::SerializeNodes(out, graph.Nodes);
    DefaultGraphSerializer::SerializeLinks(out, {});
    out << YAML::EndMap;
    const YAML::Node root = YAML::Load(out.c_str());
    EXPECT_FALSE(root["Nodes"][0]["Description"].IsDefined());
    EXPECT_EQ(root["Nodes"][0]["Type"].as<std::string>(), "Blueprint");
    // An empty list has to be written as a sequence: a null input list would make the node be
    // skipped on loading.
    EXPECT_TRUE(root["Nodes"][0]["Inputs"].IsSequence());
    EXPECT_EQ(root["Nodes"][0]["Outputs"].size(), 0u);
    EXPECT_TRUE(root["Links"].IsSequence());
    EXPECT_EQ(root["Links"].size(), 0u);
}

TEST(NodeFormat, NodeFieldsFallBackToTheirDefaults)
{
    struct Case {
        const char* Entry;
        NodeType Type;
        glm::vec4 Colour;
        uint64_t ID;
        const char* Logged;
    };
    // A Type that is missing, unknown or in the wrong case reads as Simple, not as the Blueprint
    // of a newly made node. With both spellings present, Colour wins over Color. A colour of two
    // numbers or a negative ID logs a conversion error, and the node is kept with white or with ID
    // 0.
    const Case cases[] = {
        { "{ID: 7, Name: Not, Type: simple}", NodeType::Simple, glm::vec4(1.0f), 7, nullptr },
        { "{ID: 7, Name: Not, Type: Sideways}", NodeType::Simple, glm::vec4(1.0f), 7, nullptr },
        { "{ID: 7, Name: Not, Color: [1, 2]}", NodeType::Simple, glm::vec4(1.0f), 7, "bad conversion" },
        { "{ID: 7, Name: Not, Type: Comment}", NodeType::Comment, glm::vec4(1.0f), 7, nullptr },
        { "{ID: 7, Name: Not, Colour: [1, 0, 0, 1], Color: [0, 1, 0, 1]}", NodeType::Simple, glm::vec4(1, 0, 0, 1), 7, nullptr },
        { "{ID: -5, Name: Not}", NodeType::Simple, glm::vec4(1.0f), 0, "bad conversion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        Testing::LogCapture log;
        TestRegistry registry;
        Graph graph;
        // The entries have no Inputs or Outputs keys at all, and the node still loads; a list that
        // is present but null is treated differently.
        Load(std::string("Nodes:\n  - ") + c.Entry + "\n", graph, registry);
        ASSERT_EQ(registry.Seen.size(), 1u);
        EXPECT_EQ(registry.Seen[0].Type, c.Type);
        EXPECT_EQ(registry.Seen[0].ID, c.ID);
        ASSERT_EQ(graph.Nodes.size(), 1u);
        EXPECT_EQ(graph.Nodes[0]->Color, c.Colour);
        if (c.Logged) {
            EXPECT_TRUE(Console(log, c.Logged)) << log.ConsoleText();
        }
    }
}

TEST(NodeFormat, UnusablePinListsSkipTheNode)
{
    // A null and a map are both present without being sequences. The node is skipped before the
    // factory is asked, hence the empty Seen, and no exception leaves the load.
    for (const char* inputs : { " ~", " {Value1: 1}" }) {
        SCOPED_TRACE(inputs);
        Testing::LogCapture log;
        TestRegistry registry;
        Graph graph;
        Load(AndWithInputs(inputs), graph, registry);
        EXPECT_TRUE(graph.Nodes.empty());
        EXPECT_TRUE(registry.Seen.empty());
        EXPECT_TRUE(Console(log, "Failed to load editor Node 'And' inputs.")) << log.ConsoleText();
    }
}

TEST(NodeFormat, TopologyDifferencesKeepTheNodeWithFreshPins)
{
    struct Case {
        const char* What;
        std::string Document;
        bool ThirdInput;
    };
    // Both documents store no outputs while the registry's And has one, so the outputs differ as
    // well as the inputs.
    const Case cases[] = {
        { "no stored inputs", AndWithInputs(" []"), false },
        { "a third registry input", AndWithInputs(StoredPin("Value1", true, "21") + StoredPin("Value2", true, "22")), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Testing::LogCapture log;
        TestRegistry registry;
        if (c.ThirdInput)
            registry.Nodes["And"].Inputs.push_back({ "Value3", Bool });
        Graph graph;
        Load(c.Document, graph, registry);
        ASSERT_EQ(graph.Nodes.size(), 1u);
        EXPECT_TRUE(Console(log, "Deserialized Node topology doesn't match factory Node 'And'.")) << log.ConsoleText();
        const std::vector<Pin*>& inputs = graph.Nodes[0]->Inputs;
        // The last input is Value2 in the first case and Value3 in the second. Neither has a
        // stored pin, so it must have a new ID and the value false.
        const Pin* fresh = inputs.back();
        EXPECT_NE(fresh->ID, 0u);
        EXPECT_NE(fresh->ID, 21u);
        EXPECT_NE(fresh->ID, 22u);
        EXPECT_EQ(fresh->Value, Value(false));
        if (c.ThirdInput) {
            EXPECT_EQ(inputs[0]->ID, 21u);
            EXPECT_EQ(inputs[1]->Value, Value(true));
        }
    }
}

TEST(NodeFormat, StoredPinsMatchByNameWithoutWhitespace)
{
    struct Case {
        std::string Inputs;
        uint64_t FirstID;  // 0: a fresh ID
        bool FirstValue;
        bool SecondValue;
    };
    // Spaces are ignored but case is not: "Value 1" finds Value1, while "value1" does not, and
    // that pin stays fresh with false. With Value1 stored twice, the spare one is not given to
    // Value2, which keeps false.
    const Case cases[] = {
        { StoredPin("Value 1", true, "31") + StoredPin("Value2", true, "32"), 31, true, true },
        { StoredPin("value1", true, "31") + StoredPin("Value2", true, "32"), 0, false, true },
        // The first of two stored pins of one name is used.
        { StoredPin("Value1", true, "31") + StoredPin("Value1", false, "32"), 31, true, false },
        // Without pin IDs every pin still keeps its stored value.
        { StoredPin("Value1", true) + StoredPin("Value2", true), 0, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Inputs);
        Testing::LogCapture log;
        TestRegistry registry;
        Graph graph;
        Load(AndWithInputs(c.Inputs), graph, registry);
        ASSERT_EQ(graph.Nodes.size(), 1u);
        const std::vector<Pin*>& inputs = graph.Nodes[0]->Inputs;
        if (c.FirstID != 0) {
            EXPECT_EQ(inputs[0]->ID, c.FirstID);
        }
        EXPECT_EQ(inputs[0]->Value, Value(c.FirstValue));
        EXPECT_EQ(inputs[1]->Value, Value(c.SecondValue));
        EXPECT_EQ(inputs[1]->NodeID, 7u);
    }
}

TEST(NodeFormat, OlderPinNamesMatchTheirNewNames)
{
    struct Case {
        const char* Node;
        const char* Stored;
        const char* Current;
        bool Matches;
    };
    // A rename belongs to one node name: End Effector becomes Body for SetJointRotation, but the
    // same pair on LimbIK must not match.
    const Case cases[] = {
        { "LimbIK", "Pole Vector", "Pole Target", true },
        { "LimbIK", "Start Effector", "Chain Root", true },
        { "SetJointRotation", "End Effector", "Body", true },
        { "LimbIK", "End Effector", "Body", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        TestRegistry registry;
        registry.Nodes[c.Node] = { { { c.Current, Float } }, {} };
        const std::string document = std::string("Nodes:\n  - {ID: 3, Name: ") + c.Node + ", Inputs: [{ID: 41, Name: " + c.Stored
            + ", Type: Float, Storage: Value, Value: {Type: float, Value: 2.5}}]}\n";
        Graph graph;
        Load(document, graph, registry);
        ASSERT_EQ(graph.Nodes.size(), 1u);
        const Pin* pin = graph.Nodes[0]->Inputs[0];
        // A match brings over both the stored ID and the stored value, a miss neither, so both
        // checks compare with the same flag.
        EXPECT_EQ(pin->ID == 41, c.Matches);
        EXPECT_EQ(pin->Value == Value(2.5f), c.Matches);
    }
}

TEST(NodeFormat, ARefusedPinDeletesItsNodeAndThrows)
{
    TestRegistry registry;
    Graph graph;
    // Node 2 carries the type text that DeserializePin rejects. Nodes 1 and 3 stand before and
    // after it to show what is kept and what is not reached.
    const std::string document = "Nodes:\n  - {ID: 1, Name: Not, Inputs: [], Outputs: []}\n"
                                 "  - {ID: 2, Name: Not, Inputs: [{Name: Value, Type: Refused}], Outputs: []}\n"
                                 "  - {ID: 3, Name: Not}\n";
    try {
        Load(document, graph, registry);
        // FAIL returns from the test, so the checks after the try block run when the expected
        // exception was caught.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to deserialize/validate input Pin 'Value' for a Node 'Not'.");
    }
    // The node read before stays; the one after is not read.
    ASSERT_EQ(graph.Nodes.size(), 1u);
    EXPECT_EQ(graph.Nodes[0]->ID, 1u);
    // Two candidates against one kept node: node 2 was constructed before its pin was refused.
    EXPECT_EQ(registry.Seen.size(), 2u);
}

TEST(NodeFormat, LinksAreKeptAsStored)
{
    Graph graph;
    TestRegistry registry;
    // A null entry still yields a link, with zero IDs and a white colour. Pins 99 and 98 belong to
    // no node here, yet that link is kept too, as loading does not check links against pins.
    Load("Links:\n  - ~\n  - {StartPinID: 99, EndPinID: 98}\n", graph, registry);
    ASSERT_EQ(graph.Links.size(), 2u);
    EXPECT_EQ(graph.Links[0].ID, 0u);
    EXPECT_EQ(graph.Links[0].StartPinID, 0u);
    EXPECT_EQ(graph.Links[0].Color, glm::vec4(1.0f));
    EXPECT_EQ(graph.Links[1].ID, 0u);
    EXPECT_EQ(graph.Links[1].StartPinID, 99u);
}
