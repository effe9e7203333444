/*
 * Drives the graph compiler with designs built in code and checks the errors, log text and
 * prototype that come back. Each validation case gets a fresh design, so nothing carries over from
 * one case to the next. Rules for a whole graph go through ValidateGraph, rules for one node's
 * inputs through ValidateNode, and full compiles through the model or CompileAsset. Tests whose
 * pins refer to assets first put a manager in place, since the validity of a handle is asked of
 * the active one.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "Editor/GraphDesign.h"
#include "Support/LogCapture.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphNodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/GraphCompiler.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // A valid root: Rest Pose into the graph's Output.
    MotionDesign RestPoseDesign()
    {
        MotionDesign design;
        Node* rest = design.Main("Motion", "Rest Pose");
        Node* output = design.Main("Motion", "Output");
        design.Connect(rest, output);
        return design;
    }

    bool Has(const std::vector<std::string>& errors, const std::string& text)
    {
        // The whole string must match; a message that merely contains the text doesn't count, so
        // expected texts carry their full prefixes.
        return std::find(errors.begin(), errors.end(), text) != errors.end();
    }

    std::string Listed(const std::vector<std::string>& errors)
    {
        std::string text;
        for (const std::string& error : errors)
            text += error + "\n";
        return text;
    }

    // A state machine under the root Output with an empty sub-graph; the sub-graph's ID.
    UUID AddStateMachine(MotionDesign& design, const char* description, Node** machine = nullptr)
    {
        Node* node = design.Main("Motion", "State Machine");
        // Messages quote this description: a machine described as 'Walker' appears as "Node 'State
        // Machine': Node 'Walker': error", node name first, description second.
        node->Description = description;
        if (machine)
            *machine = node;
        return design.SubGraph(node);
    }
}

TEST(GraphCompile, AFailedCompileLogsOneJoinedMessage)
{
    Ref<AnimationGraphAsset> asset = Ref<AnimationGraphAsset>::Create();
    // A comment keeps the root graph from being empty but is no Output node, and no mesh is set,
    // so both rules named below are broken at once.
    asset->Nodes[0].push_back(AnimationGraph::CreateCommentNode());
    AnimationGraphNodeEditorModel model(asset);
    LogCapture log;
    model.CompileGraph();
    EXPECT_TRUE(log.Contains("[Animation] Compiling graph...")) << log.Text();
    const std::string console = log.ConsoleText();
    // The prefix occurs once for two errors: they are joined by line breaks into a single message
    // rather than logged one by one.
    EXPECT_EQ(log.ConsoleCount("Failed to construct Animation Graph Prototype! "), 1u) << console;
    EXPECT_NE(console.find("Failed to construct Animation Graph Prototype! Graph is invalid.\nAnimation graph must have a mesh "
                           "assigned\nAnimation graph must have an 'Output' node\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Failed to compile animation graph!"), std::string::npos);
    EXPECT_FALSE(asset->Prototype);
    EXPECT_TRUE(model.IsModified());

    // Without a compiler nothing is validated, and the asset keeps what it had.
    MotionDesign design = RestPoseDesign();
    design.Model->CompileCallback = nullptr;
    log.Clear();
    design.Model->CompileGraph();
    EXPECT_TRUE(log.Contains("[Motion] Compiling graph...")) << log.Text();
    EXPECT_NE(log.ConsoleText().find("Failed to compile Motion graph!"), std::string::npos);
    EXPECT_FALSE(design.Asset->Prototype);
}

TEST(GraphCompile, GraphRulesReportEveryProblem)
{
    struct Case {
        const char* Name;
        void (*Build)(MotionDesign&);
        std::vector<std::string> Present;
        std::vector<std::string> Absent;
        // The three outputs case sets 2: the base design has one Output, the case adds two, and
        // each beyond the first gives an error.
        size_t Count = 1; // of the first present text
    } cases[] = {
        { "three outputs",
          [](MotionDesign& d) { d.Output(); d.Output(); },
          { "Motion graph must have only one 'Output' node" }, {}, 2 },
        { "empty state machine",
          [](MotionDesign& d) { AddStateMachine(d, "Walker"); },
          { "Motion state machine 'Walker' must have at least one state" },
          { "Motion subgraph for 'Walker' must have an 'Output' node" } },
        { "duplicate blend-space vertices",
          [](MotionDesign& d) {
              Node* space = d.Main("Blend", "Blend Space");
              space->Description = "Gait";
              const UUID graph = d.SubGraph(space);
              for (glm::vec2 offset : { glm::vec2(0, 0), glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1) })
                  static_cast<Nodes::GraphNode*>(d.Spawn(MotionGraph::BlendSpaceNodeRegistry(), "BlendSpace", "Blend Space Vertex", graph))
                      ->Offset = offset;
          },
          { "Motion Blend Space 'Gait' has duplicate vertices!" }, {} },
        { "unknown type, unlinked inputs",
          [](MotionDesign& d) {
              d.Make("Foo", {}, {});
              Node* add = d.Main("Math", "Add (Float)");
              // Empties Value1 only. Value2 keeps the value its pin was spawned with, so of the
              // two unlinked inputs just the first is reported.
              add->Inputs[0]->Value = GraphValue::Value();
              d.Main("Math", "Min Jerk Curve"); // an unlinked Flow input and a Float holding a value
          },
          { "Motion Graph Factory doesn't contain node with type ID 'Foo'", "Invalid linkage: node 'Add (Float)', pin 'Value1'" },
          { "Invalid linkage: node 'Add (Float)', pin 'Value2'", "Invalid linkage: node 'Min Jerk Curve', pin 'Reset'",
            "Invalid linkage: node 'Min Jerk Curve', pin 'Duration'" } },
        { "unconnected joint states",
          [](MotionDesign& d) { d.Make("Blend", { { "Joint States", Pins::JointStates } }, {}); },
          { "Node 'Blend': Node 'Blend': input 'Joint States' is not connected" }, {} },
        { "state without its graph; transitions",
          [](MotionDesign& d) {
              Node* machine = nullptr;
              const UUID graph = AddStateMachine(d, "Walker", &machine);
              Node* state = d.Make("State", {}, { { "Out", Pins::Flow } }, graph, "StateMachine");
              // Make leaves the type alone, so a node that owns a sub-graph has to be marked as a
              // subroutine here.
              state->Type = NodeType::Subroutine;
              // The state's sub-graph exists but holds only an Output with nothing linked to it,
              // and the expected text still says it has not been defined.
              d.Output(d.SubGraph(state));
              // Both transitions are named 'Transition' in the messages, so the text can't tell
              // them apart. The expected count of one does: the constant false is reported and the
              // constant true isn't.
              for (bool automatic : { false, true }) {
                  Node* transition = d.Make("Transition", { { "In", Pins::Flow } }, {}, graph, "StateMachine");
                  transition->Type = NodeType::Subroutine;
                  transition->Description = automatic ? "Auto" : "Never";
                  Node* output = d.Add(MotionGraph::CreateTransitionOutputNode(), d.SubGraph(transition));
                  output->Inputs[0]->Value = GraphValue::Value(automatic);
              }
          },
          { "Node 'Transition': Node 'Transition': transition will never occur.",
            "Node 'State': Node 'State': sub-graph has not been defined", "Node 'State Machine': Node 'Walker': error" },
          {} },
        { "a repeated node ID makes a sub-graph contain itself",
          [](MotionDesign& d) {
              Node* machine = nullptr;
              const UUID graph = AddStateMachine(d, "Loop", &machine);
              Node* state = d.Make("State", {}, {}, graph, "StateMachine");
              state->Type = NodeType::Subroutine;
              // Sub-graphs are stored under their owner's ID. With the machine's ID the state owns
              // the very graph it sits in, so following it would never end.
              state->ID = machine->ID;
              d.Make("State", {}, {}, graph, "StateMachine");
          },
          { "Node 'State': Node 'State': sub-graph contains itself", "Node 'State Machine': Node 'Loop': error" }, {} },
    };
    for (const Case& c : cases) {
        // The base design is valid by itself, so the errors come from what the case adds.
        MotionDesign design = RestPoseDesign();
        c.Build(design);
        const GraphValidationResult result = GraphCompiler::ValidateGraph(*design.Model);
        for (const std::string& text : c.Present)
            EXPECT_TRUE(Has(result.Errors, text)) << c.Name << ": " << text << "\n" << Listed(result.Errors);
        // Each case lists at least one present text, which makes indexing the first one valid. The
        // cast matches the signed type std::count returns.
        EXPECT_EQ(std::count(result.Errors.begin(), result.Errors.end(), c.Present[0]), ptrdiff_t(c.Count)) << c.Name;
        for (const std::string& text : c.Absent)
            EXPECT_FALSE(Has(result.Errors, text)) << c.Name << ": " << text;
    }
}

TEST(GraphCompile, ADegenerateBlendSpaceWarnsAndStillCompiles)
{
    ActiveDesignAssets assets;
    // Handle 77 is valid without a loaded asset behind it, which is enough for this compile. The
    // design's model handle 1501 has no scene here either.
    assets->Valid.insert(77);
    MotionDesign design;
    Node* space = design.Main("Blend", "Blend Space");
    space->Description = "Gait";
    design.Connect(space, design.Main("Motion", "Output"));
    const UUID graph = design.SubGraph(space);
    // Three distinct points, so no duplicate error, but nearly on one line: base 1 and height
    // 0.001 give an area of 0.0005.
    for (glm::vec2 offset : { glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0.5f, 0.001f) }) {
        auto* vertex = static_cast<Nodes::GraphNode*>(design.Spawn(MotionGraph::BlendSpaceNodeRegistry(), "BlendSpace", "Blend Space Vertex", graph));
        vertex->Offset = offset;
        vertex->Inputs[0]->Value = MotionAssetValue(77);
    }
    LogCapture log;
    // The warning must not turn into a failure: the compile returns true and leaves a prototype,
    // unlike the duplicate vertices above, which are an error.
    EXPECT_TRUE(GraphCompiler::CompileAsset(*design.Model, *design.Asset)) << log.ConsoleText();
    EXPECT_EQ(log.ConsoleCount("Motion Blend Space 'Gait' has degenerate triangles!"), 1u) << log.ConsoleText();
    ASSERT_TRUE(design.Asset->Prototype);
    EXPECT_EQ(design.Asset->Prototype->DebugName, "") << "an asset without a handle";
}

// Pin values the node checks read: body or site names resolved on the model's scene, asset references
// checked with the manager; a value of the wrong shape is the node's own error.
TEST(GraphCompile, NodeInputsAreCheckedAgainstTheirAssets)
{
    ActiveDesignAssets assets;
    // 1501 is the model handle MotionDesign takes by default, so each design below finds this
    // scene and can resolve names such as 'tip' in it.
    assets->AddScene(1501, "UnnamedBodyArm.xml");
    assets->Valid = { 77, 78 };
    auto clips = [](std::initializer_list<uint64_t> handles) {
        GraphValue::Value array = GraphValue::CreateEmptyArray();
        for (uint64_t handle : handles)
            array.AddArrayElement(MotionAssetValue(handle));
        return array;
    };
    struct Case {
        const char* Name;
        int PinType;
        GraphValue::Value Value;
        // A link doesn't silence every check: an unknown body is reported even when linked, an
        // invalid asset only when it isn't.
        bool Linked;
        std::string Error; // empty: none
        EPinStorage Storage = EPinStorage::Value;
    } cases[] = {
        { "no body", Pins::BodyOrSite, BodyOrSite("<none>"), false, "" },
        { "unknown body, linked", Pins::BodyOrSite, BodyOrSite("x"), true, "Node 'N': Node 'N': input 'P' body/site 'x' not found in model" },
        { "site", Pins::BodyOrSite, BodyOrSite("tip"), false, "" },
        { "no name", Pins::BodyOrSite, GraphValue::CreateObject("TBodyOrSite"), false, "Node 'N': Value is not a string" },
        { "valid asset", Pins::MotionAsset, MotionAssetValue(77), false, "" },
        { "invalid asset", Pins::MotionAsset, MotionAssetValue(5), false, "Node 'N': Node 'N': input 'P' asset is not valid" },
        { "invalid asset, linked", Pins::MotionAsset, MotionAssetValue(5), true, "" },
        { "valid array", Pins::MotionAsset, clips({ 77, 78 }), false, "", EPinStorage::Array },
        { "array with an invalid one", Pins::MotionAsset, clips({ 77, 5 }), false, "Node 'N': Node 'N': input 'P' asset is not valid",
          EPinStorage::Array },
    };
    for (const Case& c : cases) {
        MotionDesign design;
        Node* node = design.Make("N", { { "P", c.PinType } }, {});
        node->Inputs[0]->Value = c.Value;
        node->Inputs[0]->Storage = c.Storage;
        if (c.Linked)
            design.Connect(design.Make("Source", {}, { { "Out", c.PinType } }), node);
        std::vector<std::string> errors;
        GraphCompiler::ValidationContext context { *design.Model, errors };
        GraphCompiler::ValidateNode(context, node);
        // The motion catalogue has no type 'N', so this error comes with each case and says
        // nothing about the input.
        std::erase(errors, "Motion Graph Factory doesn't contain node with type ID 'N'");
        // The complete list is compared, so an extra error fails as well as a missing one. The
        // array {77, 5} gives exactly one.
        EXPECT_EQ(errors, c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{ c.Error }) << c.Name;
    }
}
