/*
 * Follows motion graphs from editing to running: repairs at load time, link editing, name lookup,
 * reading and compiling files, packing, and stepping the result on a two-link arm. The smaller
 * tests edit a design in memory and inspect its asset. The end-to-end tests register files through
 * GraphFiles, load or save them with MotionGraphAssetSerializer, create an instance from the
 * compiled Prototype and call Process frame by frame. Asset handles tie the parts together: 1501
 * is the arm's scene and graph files count up from 1600. An instance is created on the arm's model
 * and data, so the arm is declared before it and outlives it.
 */
#include <chrono>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "Editor/GraphDesign.h"
#include "MotionGraph/MotionClipAssets.h"
#include "MotionGraph/MotionGraphTestSupport.h"
#include "Support/AssetFixtures.h"
#include "Support/Deadline.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphNodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"
#include "Tovin/Editor/NodeGraphEditor/GraphIdentifier.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphAssetSerializer.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/MotionSampler.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"
#include "Tovin/NodeGraph/PropertyNodes.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Scene/JointStates.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    std::string Fixture(const char* name) { return ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / name); }

    // The smallest graph here that compiles: the output pin of Rest Pose (11) is linked to the
    // input pin of Output (12) in graph 0. It holds no compiled prototype, which later tests
    // depend on.
    const char* const RestPoseDocument = "Model: 1501\n"
                                         "0:\n"
                                         "  Nodes:\n"
                                         "    - {ID: 1, Category: Motion, Name: Rest Pose, Inputs: [],\n"
                                         "       Outputs: [{ID: 11, Name: Joint States, Type: JointStates, Value: {Type: int64, Value: 0}}]}\n"
                                         "    - {ID: 2, Category: Motion, Name: Output, Outputs: [],\n"
                                         "       Inputs: [{ID: 12, Name: Joint States, Type: JointStates, Value: {Type: int64, Value: 0}}]}\n"
                                         "  Links: [{ID: 21, StartPinID: 11, EndPinID: 12}]\n";

    // A project with the motion graphs and the arm's scene registered; the editor manager active.
    class GraphFiles {
    public:
        // Graphs get handles in list order, the first 1600, the second 1601, and the tests use
        // these numbers directly. Reordering a test's list changes which file a handle means.
        GraphFiles(std::initializer_list<std::pair<std::string, std::string>> graphs)
        {
            std::vector<RegistryEntry> entries = { { 1501, "Mujoco/TwoLinkArm.xml", "MujocoScene" } };
            m_Project.Write("Mujoco/TwoLinkArm.xml", Fixture("../../MotionGraph/data/TwoLinkArm.xml"));
            uint64_t handle = 1600;
            for (const auto& [path, text] : graphs) {
                m_Project.Write(path, text);
                entries.push_back({ handle++, path, "MotionGraph" });
            }
            // Files and registry must be on disk before the project is made active on the next
            // line, so the manager starts from a complete project.
            m_Project.WriteRegistry(entries);
            m_Active.emplace(m_Project);
        }
        AssetMetadata Metadata(uint64_t handle) const { return (*m_Active)->GetMetadata(handle); }
        const TestProject& Project() const { return m_Project; }

    private:
        TestProject m_Project;
        // Optional, so that activation can wait until the constructor has written the files.
        // Declared after m_Project so that it is destroyed before the project it was made from.
        std::optional<ActiveEditorProject> m_Active;
    };

    // The project's arm, compiled, with its data.
    LoadedModel ProjectArm(const GraphFiles& files)
    {
        return LoadedModel(files.Project().AssetDirectory() / "Mujoco" / "TwoLinkArm.xml");
    }

    // Writes one graph as a pack record into its own file and fills in the info entry that a
    // pack's index would hold, so a test can read the record back without building a whole pack.
    void PackRecord(const MotionGraphAssetSerializer& serializer, AssetHandle handle, AssetPackAssetInfo& info,
                    const std::filesystem::path& file)
    {
        AssetSerializationInfo written;
        {
            // The writer is closed before the function returns, so the caller can open the same
            // file for reading and find all of it there.
            FileStreamWriter writer(file);
            EXPECT_TRUE(serializer.SerializeToAssetPack(handle, writer, written));
            writer.Close();
        }
        info.PackedOffset = written.Offset;
        info.PackedSize = written.Size;
        info.Type = AssetType::MotionGraph;
    }
}

TEST(GraphCompileLoad, LoadTimeRepairsGiveStateMachinesAnEntryAndTransitionsBoolTriggers)
{
    MotionDesign design;
    const UUID states = design.SubGraph(design.Main("Motion", "State Machine"));
    // Made before the states, so it stands first in its graph. A repair that simply flagged the
    // first node would flag this transition instead of a state.
    Node* transition = design.Make("Transition", {}, {}, states, "StateMachine");
    transition->Type = NodeType::Subroutine;
    auto* first = static_cast<Nodes::GraphNode*>(design.Make("State", {}, {}, states, "StateMachine"));
    auto* second = static_cast<Nodes::GraphNode*>(design.Make("State", {}, {}, states, "StateMachine"));
    const UUID flaggedStates = design.SubGraph(design.Main("Motion", "State Machine"));
    auto* unflagged = static_cast<Nodes::GraphNode*>(design.Make("State", {}, {}, flaggedStates, "StateMachine"));
    auto* flagged = static_cast<Nodes::GraphNode*>(design.Make("State", {}, {}, flaggedStates, "StateMachine"));
    // The second machine already has an entry, and it is not the first state. The repair must
    // leave it as it is and not add another.
    flagged->IsEntryState = true;

    const UUID inside = design.SubGraph(transition);
    Node* output = design.Add(MotionGraph::CreateTransitionOutputNode(), inside);
    Node* condition = design.Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Logic", "And", inside);
    Node* duration = design.Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Math", "Add (Float)", inside);
    // The two links cover both cases of the trigger repair: a Bool running into a Flow input needs
    // a converter between them, and a Float running into a Float does not.
    design.Connect(condition->Outputs[0], output->Inputs[1], inside); // Bool into the Flow "Transition"
    design.Connect(duration->Outputs[0], output->Inputs[3], inside);  // Float into Float

    design.Model->EnsureEntryStates();
    design.Model->InsertBoolTriggersInTransitions();
    EXPECT_TRUE(first->IsEntryState);
    EXPECT_FALSE(second->IsEntryState);
    EXPECT_FALSE(static_cast<Nodes::GraphNode*>(transition)->IsEntryState);
    EXPECT_TRUE(flagged->IsEntryState);
    EXPECT_FALSE(unflagged->IsEntryState);

    const std::vector<Node*>& nodes = design.NodesOf(inside);
    // Three nodes were made here and the repair adds one trigger. The links go from two to three,
    // because the Bool link is split into one into the trigger and one out of it.
    ASSERT_EQ(nodes.size(), 4u);
    const Node* trigger = nodes.back();
    EXPECT_EQ(trigger->Name, "Bool Trigger");
    EXPECT_EQ(trigger->Category, "Trigger");
    EXPECT_EQ(trigger->Inputs[0]->Name, "Value");
    EXPECT_EQ(trigger->Outputs[0]->Name, "On Trigger");
    const std::vector<Link>& links = design.Asset->Links.at(inside);
    ASSERT_EQ(links.size(), 3u);
    // The first half of the split link keeps the old link's place, while the second half is
    // appended after the untouched Float link.
    EXPECT_EQ(links[0].StartPinID, condition->Outputs[0]->ID);
    EXPECT_EQ(links[0].EndPinID, trigger->Inputs[0]->ID);
    EXPECT_EQ(links[1].EndPinID, output->Inputs[3]->ID) << "a Float link is kept";
    EXPECT_EQ(links[2].StartPinID, trigger->Outputs[0]->ID);
    EXPECT_EQ(links[2].EndPinID, output->Inputs[1]->ID);
    // The repairs work on nested graphs but must leave the editor at the main graph with nothing
    // open.
    EXPECT_EQ(design.Model->GetCurrentGraphID(), UUID(0));
    EXPECT_TRUE(design.Model->GetOpenPath().empty());
}

// An input keeps only its newest link; removing the older one gives the input its default back once.
TEST(GraphCompileLoad, CreateLinkIntoALinkedInputReplacesTheOlderLink)
{
    MotionDesign design;
    Node* curve = design.Main("Math", "Min Jerk Curve");
    Node* a = design.Main("Math", "Add (Float)");
    Node* b = design.Main("Math", "Add (Float)");
    Pin* duration = curve->Inputs[1];
    // 5 differs from the registry's default of 1, so the later check can tell a reset from a
    // leftover value.
    duration->Value = GraphValue::Value(5.0f);
    int deleted = 0, created = 0;
    // The model's own callback does the resetting, so it is kept and called from the counting one.
    // Replacing it outright would lose the reset that the test looks for.
    auto reset = design.Model->LinkDeletedCallback;
    design.Model->LinkDeletedCallback = [&] { deleted++; reset(); };
    design.Model->LinkCreatedCallback = [&](UUID) { created++; };

    design.Model->CreateLink(a->Outputs[0], duration);
    EXPECT_TRUE(duration->Value.IsVoid()) << "a linked input holds no value";
    // Replacing counts as one deletion and one creation, which brings the totals to one deleted
    // and two created.
    design.Model->CreateLink(b->Outputs[0], duration);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(duration->Value, GraphValue::Value(1.0f)) << "the registry's default";
    const std::vector<Link>& links = design.Asset->Links.at(0);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].StartPinID, b->Outputs[0]->ID);
    EXPECT_EQ(links[0].Color, Nodes::ColourToFloats(Nodes::Colours::Float));
}

// A removed link gives the seed of Get Random (Motion) its -1 back, though the node's name keys no row.
TEST(GraphCompileLoad, RemovedLinkResetsAnInputNotKeyedByTheNodesName)
{
    MotionDesign design;
    Node* random = design.Main("Array", "Get Random (Motion)");
    Node* seed = design.Main("Math", "Add (Int)");
    // The seed is found by position, so its name is asserted first. If the pins are ever
    // reordered, the test stops here and not at a confusing value check.
    Pin* input = random->Inputs.at(3);
    ASSERT_EQ(input->Name, "Seed");
    design.Model->CreateLink(seed->Outputs[0], input);
    ASSERT_TRUE(input->Value.IsVoid());
    design.Model->RemoveLink(design.Asset->Links.at(0).at(0).ID);
    EXPECT_EQ(input->Value, GraphValue::Value(int32_t(-1)));
}

// The registry offered follows the innermost open node's kind.
TEST(GraphCompileLoad, RegistryFollowsTheOpenSubGraph)
{
    MotionDesign design;
    EXPECT_EQ(&design.Model->GetNodeRegistry(), &MotionGraph::GraphNodeRegistry());
    const std::pair<Node*, const Nodes::NodeCatalogue*> cases[] = {
        { design.Main("Motion", "State Machine"), &MotionGraph::StateMachineNodeRegistry() },
        { design.Add(MotionGraph::CreateStateTransitionNode()), &MotionGraph::TransitionGraphNodeRegistry() },
        { design.Main("Blend", "Blend Space"), &MotionGraph::BlendSpaceNodeRegistry() },
        { design.Make("Conditional Blend", {}, {}, 0, "Blend"), &MotionGraph::GraphNodeRegistry() },
    };
    for (const auto& [node, registry] : cases) {
        // A node with a blank category is given one before its graph is opened, as the state
        // machine test further down does for its transition.
        if (node->Category.empty())
            node->Category = "StateMachine";
        design.SubGraph(node);
        design.Model->OpenSubGraph(node);
        EXPECT_EQ(&design.Model->GetNodeRegistry(), registry) << node->Name << " kind " << node->GetNodeKind();
        design.Model->OpenSubGraph(nullptr);
    }
}

TEST(GraphCompileLoad, NamesBecomeIdentifiersAndIndices)
{
    // The rules shown: a space, dot, slash or semicolon becomes an underscore, while a hyphen and
    // non-ASCII bytes are dropped. A leading digit gets an underscore in front and a keyword gets
    // one behind. Case matters, so "Float" is no keyword, and an empty name stays empty.
    const std::pair<const char*, const char*> identifiers[] = {
        { "Blend Weight 2", "Blend_Weight_2" }, { "2nd pose", "_2nd_pose" }, { "a.b/c;d", "a_b_c_d" }, { "x-y", "xy" },
        { "float", "float_" },                  { "Float", "Float" },         { "", "" },                { "\xC3\xA9t\xC3\xA9", "t" },
    };
    for (const auto& [name, identifier] : identifiers)
        EXPECT_EQ(MakeIdentifier(name), identifier) << name;

    ActiveDesignAssets assets;
    assets->AddScene(1501, "UnnamedBodyArm.xml");
    auto source = Ref<MeshSource>::Create();
    auto skeleton = std::make_unique<Skeleton>();
    // Hips is bone 0 and Spine, its child, is bone 1. Looked up by name they give 1 and 2, because
    // index 0 is taken by "<root>".
    skeleton->AddBone("Hips", Skeleton::NullIndex, BoneTransform{});
    skeleton->AddBone("Spine", 0, BoneTransform{});
    source->SetSkeleton(std::move(skeleton));
    source->Handle = 40;
    // The lookup goes from the animation's mesh 41 to mesh source 40 and its skeleton, so both
    // assets have to be registered under these handles.
    assets->Assets[40] = source;
    auto mesh = Ref<Mesh>::Create(AssetHandle(40));
    mesh->Handle = 41;
    assets->Assets[41] = mesh;

    Ref<AnimationGraphAsset> animation = Ref<AnimationGraphAsset>::Create();
    AnimationGraphNodeEditorModel bones(animation);
    EXPECT_EQ(bones.ResolveBoneIndex("<root>"), 0) << "without a mesh";
    EXPECT_EQ(bones.ResolveBoneIndex("Hips"), -1);
    animation->Mesh = 41;
    EXPECT_EQ(bones.ResolveBoneIndex("Hips"), 1);
    EXPECT_EQ(bones.ResolveBoneIndex("Spine"), 2);
    EXPECT_EQ(bones.ResolveBoneIndex("Tail"), -1);

    // The arm's first body has no name: a name's index is the runtime's body id (or body count + site id).
    MotionDesign design;
    // "lower" is body 2, after the world (0) and the unnamed first body (1). With three bodies,
    // the site "tip" with id 0 gives 3 + 0 = 3. "upper" matches nothing and gives -1.
    const std::pair<const char*, int32_t> bodies[] = { { "<none>", 0 }, { "lower", 2 }, { "tip", 3 }, { "upper", -1 } };
    for (const auto& [name, index] : bodies)
        EXPECT_EQ(design.Model->ResolveBodyOrSiteIndex(name), index) << name;
    design.Asset->Model = 9;
    EXPECT_EQ(design.Model->ResolveBodyOrSiteIndex("lower"), -1) << "no such scene";
}

TEST(GraphCompileLoad, TryLoadDataCompilesWhatHasARoot)
{
    // The three files differ in their main graph, the one under key 0: it is empty, filled, or
    // absent because only graph 7 exists. All three load, but only the filled one has something to
    // compile.
    GraphFiles files({
        { "Graphs/Empty.tmograph", "Model: 1501\n0: {Nodes: [], Links: []}\n" },
        { "Graphs/Rest.tmograph", std::string(RestPoseDocument) + "Prototype: AAAAAAAA\n" },
        { "Graphs/NoRoot.tmograph", "Model: 1501\n7: {Nodes: [], Links: []}\n" },
    });
    MotionGraphAssetSerializer serializer;
    struct Case {
        uint64_t Handle;
        bool Compiled;
    } cases[] = { { 1600, false }, { 1601, true }, { 1602, false } };
    for (const Case& c : cases) {
        // A new capture for each case, so the compile messages of one file cannot satisfy the
        // check for the next.
        LogCapture log;
        Ref<Asset> asset;
        ASSERT_TRUE(serializer.TryLoadData(files.Metadata(c.Handle), asset)) << c.Handle;
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->Handle, AssetHandle(c.Handle));
        const auto& graph = *asset.As<MotionGraphAsset>();
        EXPECT_EQ(bool(graph.Prototype), c.Compiled) << c.Handle;
        EXPECT_EQ(log.Contains("[Motion] Compiling graph..."), c.Compiled) << log.Text();
        if (c.Compiled) {
            EXPECT_TRUE(log.Contains("[Motion] Graph has been compiled.")) << log.Text();
            // The debug name is the file name without folder and extension.
            EXPECT_EQ(graph.Prototype->DebugName, "Rest");
            // The file has two nodes, but the Output node does not become a node of the prototype,
            // which leaves Rest Pose.
            EXPECT_EQ(graph.Prototype->Nodes.size(), 1u) << "the file's prototype text is not read";
        }
    }
    AssetMetadata missing = files.Metadata(1601);
    missing.FilePath = "Graphs/Missing.tmograph";
    // A failed load must leave the caller's reference alone. A second reference remembers the
    // object so that the pointers can be compared afterwards.
    Ref<Asset> kept = Ref<MotionGraphAsset>::Create();
    Ref<Asset> before = kept;
    EXPECT_FALSE(serializer.TryLoadData(missing, kept));
    EXPECT_EQ(kept.Raw(), before.Raw());
}

// A default asset pin holds {Data: [low, high]}, a chosen one {Value: handle}.
TEST(GraphCompileLoad, AssetHandlesAreReadFromEitherForm)
{
    // The low half has its top bit set and reads as -9 when stored as a 32-bit signed number.
    // Joining the halves with sign extension would fill the high half with ones and lose the 5.
    const uint64_t wide = (uint64_t(5) << 32) | 0xFFFFFFF7u;
    const std::vector<std::pair<GraphValue::Value, uint64_t>> cases = {
        { Nodes::ToPinValue(UUID(0)), 0 },
        { Nodes::ToPinValue(UUID(wide)), wide },
        { MotionAssetValue(42), 42 },
    };
    for (const auto& [value, handle] : cases)
        EXPECT_EQ(uint64_t(GraphAssetFileRoad::ReadAssetHandle(value.GetView())), handle) << handle;
}

TEST(GraphCompileLoad, RegisterDependenciesNamesTheTargetAndEveryAssetPin)
{
    TestProject project;
    // These texts are passed to fmt as arguments, so their braces are copied as they are. Braces
    // in the format string itself have to be doubled.
    const char* const set = "{Type: Object, Value: {ClassName: MotionAsset, Members: {Value: {Type: int64, Value: 42}}}}";
    const char* const broken = "{Type: Object, Value: {ClassName: MotionAsset, Members: {Value: {Type: string, Value: x}}}}";
    auto vertex = [](int id, const char* value) {
        return fmt::format("    - {{ID: {}, Category: BlendSpace, Name: Blend Space Vertex, Outputs: [],\n"
                           "       Inputs: [{{ID: {}, Name: Motion, Type: MotionAsset, Value: {}}}]}}\n",
                           id, id * 10, value);
    };
    project.Write("Graphs/Deps.tmograph", "Model: 1501\n0:\n  Nodes:\n" + vertex(1, set) + "  Links: []\n");
    project.Write("Graphs/Broken.tmograph", "Model: 5\n0:\n  Nodes:\n" + vertex(1, set) + vertex(2, broken) + "  Links: []\n");
    Project::SetActiveProject(project.MakeProject());
    ActiveDesignAssets assets;
    MotionGraphAssetSerializer serializer;
    AssetMetadata metadata;
    metadata.Handle = 1600;
    metadata.FilePath = "Graphs/Deps.tmograph";
    serializer.RegisterDependencies(metadata);
    using Pair = std::pair<AssetHandle, AssetHandle>;
    // Each pair is the asset depended on, then the graph that depends on it: the target scene
    // first, then the clip set on the pin.
    EXPECT_EQ(assets->Dependencies, (std::vector<Pair>{ { 1501, 1600 }, { 42, 1600 } }));

    assets->Dependencies.clear();
    metadata.FilePath = "Graphs/Broken.tmograph";
    LogCapture log;
    serializer.RegisterDependencies(metadata);
    // One unreadable pin discards the whole result: neither scene 5 nor the readable clip 42 is
    // registered, and a single pair with handle 0 stands in for them.
    EXPECT_EQ(assets->Dependencies, (std::vector<Pair>{ { 0, 1600 } }));
    EXPECT_NE(log.ConsoleText().find("Failed to register dependencies of 'Graphs/Broken.tmograph': Value is not an int64"), std::string::npos)
        << log.ConsoleText();
    // The active project is global, so it is cleared before the local project goes away and before
    // another test runs.
    Project::SetActiveProject(nullptr);
}

TEST(GraphCompileLoad, AFailedSaveKeepsTheOldFile)
{
    GraphFiles files({ { "Graphs/Rest.tmograph", RestPoseDocument } });
    MotionGraphAssetSerializer serializer;
    Ref<Asset> asset;
    ASSERT_TRUE(serializer.TryLoadData(files.Metadata(1600), asset));
    const std::filesystem::path path = files.Project().AssetDirectory() / "Graphs" / "Rest.tmograph";
    // Saving writes to a ".saving" file beside the target first. A folder of that name makes
    // opening it fail, before the real file has been touched.
    std::filesystem::create_directory(path.string() + ".saving"); // the temporary file cannot be made
    LogCapture log;
    serializer.Serialize(files.Metadata(1600), asset);
    EXPECT_NE(log.ConsoleText().find("Failed to open motion graph asset file for writing: " + path.string()), std::string::npos)
        << log.ConsoleText();
    EXPECT_EQ(ReadTextFile(path), RestPoseDocument);

    std::filesystem::remove(path.string() + ".saving");
    // With the folder gone the same call succeeds. The source document had no Prototype key, so
    // the one found below comes from the compile at load time.
    serializer.Serialize(files.Metadata(1600), asset);
    Ref<MotionGraphAsset> reread;
    ASSERT_TRUE(DeserializeFromYAML(ReadTextFile(path), "Rest.tmograph", reread));
    EXPECT_EQ(reread->Nodes.at(0).size(), 2u);
    EXPECT_TRUE(ReadTextFile(path).find("Prototype: ") != std::string::npos) << "the compiled prototype is written";
}

// The file road to the player's: read and compile, pack the prototype, read it from the pack, and run it on
// the arm. A graph output ("Scaled") sits beside the graph's own Output node.
TEST(GraphCompileEndToEnd, AFileGraphRunsOnTheArmFromItsPackRecord)
{
    GraphFiles files({ { "Graphs/SpeedArm.tmograph", Fixture("SpeedArm.tmograph") }, { "Graphs/Cycle.tmograph", Fixture("Cycle.tmograph") } });
    MotionGraphAssetSerializer serializer;
    LogCapture log;
    // Loads through the asset manager, so reading and compiling happen behind this one call.
    Ref<MotionGraphAsset> compiled = AssetManager::GetAsset<MotionGraphAsset>(1600);
    ASSERT_TRUE(compiled && compiled->Prototype) << log.ConsoleText();

    TempDirectory temp;
    AssetPackAssetInfo info;
    PackRecord(serializer, 1600, info, temp.Path() / "pack.bin");
    FileStreamReader reader(temp.Path() / "pack.bin");
    Ref<Asset> packed = serializer.DeserializeFromAssetPack(reader, info);
    ASSERT_TRUE(packed);
    auto graphAsset = packed.As<MotionGraphAsset>();
    ASSERT_TRUE(graphAsset->Prototype);
    // Compares the contents, not the pointers: writing and reading the record must lose nothing of
    // the prototype.
    EXPECT_TRUE(*graphAsset->Prototype == *compiled->Prototype);

    LoadedModel arm = ProjectArm(files);
    ASSERT_TRUE(arm.Model) << arm.Error;
    {
        // The instance is made from the unpacked asset, not from the compiled one, so everything
        // checked below has been through the pack.
        Ref<MotionGraph::MotionGraph> graph = graphAsset->CreateInstance(1501, arm.Model, arm.Data, nullptr);
        ASSERT_TRUE(graph) << log.Text();
        for (int i = 0; i < 10; i++)
            graph->Process(0.02f);
        EXPECT_EQ(graph->OutputEndpoint.Streams.InStreams.at(Identifier("Scaled")).GetFloat32(), 3.0f) << "2 x the Speed input";
        ASSERT_TRUE(graph->GetJointStates());
        // Values holds the joint positions first and then the velocities, two of each for this
        // arm.
        EXPECT_EQ(graph->GetJointStates()->Values, (std::vector<double>{ 0.3, -0.6, 0.1, 0.2 })) << "the keyframe's rest pose";
    }

    // A cycle through first inputs compiles instead of hanging the load.
    {
        Deadline deadline("compiling a cycle", std::chrono::seconds(5));
        Ref<MotionGraphAsset> cycle = AssetManager::GetAsset<MotionGraphAsset>(1601);
        ASSERT_TRUE(cycle && cycle->Prototype) << log.ConsoleText();
        EXPECT_EQ(cycle->Prototype->Nodes.size(), 4u);
        AssetPackAssetInfo cycleInfo;
        // Packing has to cope with the ring of links as well as compiling does.
        PackRecord(serializer, 1601, cycleInfo, temp.Path() / "cycle.bin");
        EXPECT_GT(cycleInfo.PackedSize, 0u);
    }
    // The capture was opened before the first load, so this covers loading, packing and running
    // together.
    EXPECT_FALSE(log.Contains("error")) << log.Text();
}

// Value nodes of the registry read from a file, compiled and run: Speed mapped from [0, 2] onto [0, 100],
// clamped, then compared with 50.
TEST(GraphCompileEndToEnd, MappedSpeedDecidesAComparison)
{
    std::string slow = Fixture("FastArm.tmograph");
    // Searching on from the same spot is fine because the replacement no longer matches. Old and
    // new text are both 10 characters long, so nothing after them shifts.
    for (size_t at = slow.find("Value: 1.5"); at != std::string::npos; at = slow.find("Value: 1.5", at))
        slow.replace(at, 10, "Value: 0.5");
    GraphFiles files({ { "Graphs/FastArm.tmograph", Fixture("FastArm.tmograph") }, { "Graphs/SlowArm.tmograph", slow } });
    LoadedModel arm = ProjectArm(files);
    ASSERT_TRUE(arm.Model) << arm.Error;
    MotionGraphAssetSerializer serializer;
    LogCapture log;
    // A speed of 1.5 out of [0, 2] maps to 75, which is above 50, and 0.5 maps to 25, which is
    // not.
    for (const auto& [handle, fast] : { std::pair { 1600, true }, std::pair { 1601, false } }) {
        Ref<Asset> asset;
        ASSERT_TRUE(serializer.TryLoadData(files.Metadata(handle), asset)) << log.ConsoleText();
        auto graphAsset = asset.As<MotionGraphAsset>();
        ASSERT_TRUE(graphAsset->Prototype) << log.ConsoleText();
        Ref<MotionGraph::MotionGraph> graph = graphAsset->CreateInstance(1501, arm.Model, arm.Data, nullptr);
        ASSERT_TRUE(graph) << log.Text();
        graph->Process(0.02f);
        EXPECT_EQ(graph->OutputEndpoint.Streams.InStreams.at(Identifier("Fast")).GetBool(), fast) << handle;
    }
    // The run could still give the right answer with a node or pin value quietly rejected, so the
    // log is checked for both complaints.
    EXPECT_FALSE(log.Contains("SpawnNodeStatic()")) << log.Text();
    EXPECT_EQ(log.ConsoleCount("does not match the Pin type"), 0u) << log.ConsoleText();
}

namespace {
    // A state-machine node of the design with a "Transition" pin on that side, added to the graph.
    Node* WithTransitionPin(MotionDesign& design, Node* node, EPinKind side, UUID graph)
    {
        (side == EPinKind::Input ? node->Inputs : node->Outputs).push_back(MotionGraph::CreatePinOfType(Pins::Flow, "Transition"));
        // The pin was pushed last, so callers reach it as Inputs.back() or Outputs.back(),
        // whatever pins the node already had.
        return design.Add(node, graph);
    }

    // The clip's joint states at that time, on the arm.
    MotionGraph::JointStates ClipAt(const mjModel* model, AssetHandle clip, float seconds)
    {
        MotionGraph::JointStates states = MotionGraph::JointStates::CreateValue(model->nq, model->nv);
        // The sampler is built on the local states and fills them in place, so they are sized for
        // the model first and returned after sampling.
        MotionGraph::MotionSampler sampler(states);
        sampler.Resolve(clip, model);
        sampler.SampleAt(seconds);
        return states;
    }
}

// A saved design with a machine of two quick states, the transition between them fired by the graph input
// event "Go", read back and compiled by the file road, cross-fades the arm from clip A to clip B.
TEST(MotionStateMachineEndToEnd, TheArmCrossFadesBetweenTwoClipsAfterTheEvent)
{
    // The empty graph only gets the file registered under 1600. The design is saved over it
    // further down.
    GraphFiles files({ { "Graphs/TwoStates.tmograph", "Model: 1501\n0: {Nodes: [], Links: []}\n" } });
    const AssetHandle clipA = AddMotion(700, LinearClip(2, 2.0f, 0.1f, 0.0f));
    const AssetHandle clipB = AddMotion(701, LinearClip(2, 2.0f, -0.2f, 1.0f));

    MotionDesign design;
    design.Asset->Handle = 1600;
    // Has to exist before SpawnGraphPropertyNode is asked for "Go" on this asset.
    design.Asset->GraphInputs.SetValue("Go", GraphValue::CreateObject("TFlow"));
    Node* machine = design.Main("Motion", "State Machine");
    design.Connect(machine, design.Main("Motion", "Output"));
    const UUID states = design.SubGraph(machine);
    const Nodes::NodeCatalogue& stateNodes = MotionGraph::StateMachineNodeRegistry();
    // Neither state is flagged as the entry. A is added first, and the checks before the event
    // show that the machine starts there.
    Node* a = WithTransitionPin(design, Nodes::SpawnNodeStatic(stateNodes, "StateMachine", "Quick State"), EPinKind::Output, states);
    Node* b = WithTransitionPin(design, Nodes::SpawnNodeStatic(stateNodes, "StateMachine", "Quick State"), EPinKind::Input, states);
    a->Inputs[0]->Value = MotionAssetValue(700);
    b->Inputs[0]->Value = MotionAssetValue(701);
    Node* transition = MotionGraph::CreateStateTransitionNode();
    transition->Category = "StateMachine";
    transition->Inputs.push_back(MotionGraph::CreatePinOfType(Pins::Flow, "Transition"));
    WithTransitionPin(design, transition, EPinKind::Output, states);
    // A transition is a node between the states, so one arrow takes two links: from A into the
    // transition and from the transition into B.
    design.Connect(a->Outputs.back(), transition->Inputs.back(), states);
    design.Connect(transition->Outputs.back(), b->Inputs.back(), states);
    const UUID inside = design.SubGraph(transition);
    Node* decision = design.Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Transition", "Output", inside);
    decision->Inputs[0]->Value = GraphValue::Value(false);
    decision->Inputs[2]->Value = GraphValue::Value(false);
    // The length of the blend in seconds, which is ten of the 0.05 second frames used below.
    decision->Inputs[3]->Value = GraphValue::Value(0.5f);
    Node* go = design.Add(MotionGraph::SpawnGraphPropertyNode(*design.Asset, "Go", PropertyKind::Input), inside);
    // Input 1 is the Flow pin that fires the transition. "Go" is already a Flow, so no Bool
    // Trigger is needed here.
    design.Connect(go->Outputs[0], decision->Inputs[1], inside);

    MotionGraphAssetSerializer serializer;
    LogCapture log;
    // The design is saved and read back, so what runs is what the file holds, not the objects
    // built above.
    serializer.Serialize(files.Metadata(1600), design.Asset);
    Ref<Asset> loaded;
    ASSERT_TRUE(serializer.TryLoadData(files.Metadata(1600), loaded)) << log.ConsoleText();
    auto graphAsset = loaded.As<MotionGraphAsset>();
    ASSERT_TRUE(graphAsset->Prototype) << log.ConsoleText();

    LoadedModel arm = ProjectArm(files);
    ASSERT_TRUE(arm.Model) << arm.Error;
    const mjModel* model = arm.Model;
    Ref<MotionGraph::MotionGraph> graph = graphAsset->CreateInstance(1501, arm.Model, arm.Data, nullptr);
    ASSERT_TRUE(graph) << log.Text();
    {
        // The machine is the prototype's one top-level node, since Output does not become a node.
        // The cast to a reference throws if node 0 is something else.
        auto& machineNode = dynamic_cast<MotionGraph::StateMachine&>(*graph->Nodes.at(0));
        auto positions = [&graph] { return std::vector<double>(graph->GetJointStates()->Values.begin(), graph->GetJointStates()->Values.begin() + 2); };
        auto of = [](const MotionGraph::JointStates& states) { return std::vector<double>(states.Values.begin(), states.Values.begin() + 2); };
        auto near = [](const std::vector<double>& x, const std::vector<double>& y) {
            return x.size() == y.size() && std::abs(x[0] - y[0]) < 1e-5 && std::abs(x[1] - y[1]) < 1e-5;
        };
        constexpr float frame = 0.05f;
        // Four frames of 0.05 bring clip A to 0.2 seconds.
        for (int i = 0; i < 4; i++)
            graph->Process(frame);
        EXPECT_TRUE(near(positions(), of(ClipAt(model, clipA, 0.2f)))) << "clip A before the event";

        ASSERT_TRUE(graph->FireInputEvent(Identifier("Go")));
        for (int i = 1; i <= 10; i++) {
            graph->Process(frame);
            // Halfway through the blend, A has gone on from 0.2 to 0.45 seconds and B has reached
            // 5 * 0.05 = 0.25. The weight is 0.25 / 0.5 = 0.5.
            if (i == 5) {
                MotionGraph::JointStates blend = MotionGraph::JointStates::CreateValue(2, 2);
                MujocoJointStates::Lerp(ClipAt(model, clipA, 0.45f), ClipAt(model, clipB, 0.25f), 0.5f, blend);
                EXPECT_TRUE(near(positions(), of(blend))) << positions()[0] << " " << of(blend)[0];
            }
        }
        // B was added second, so it is state 1.
        EXPECT_EQ(machineNode.Current, machineNode.States[1].get());
        // B ran through the nine frames of the blend, and the tenth ended it.
        EXPECT_TRUE(near(positions(), of(ClipAt(model, clipB, 0.45f)))) << "clip B alone from the tenth frame";
        // The frame that ended the blend left B at 9 * 0.05 = 0.45, so this eleventh frame takes
        // it to 0.5.
        graph->Process(frame);
        EXPECT_TRUE(near(positions(), of(ClipAt(model, clipB, 0.5f))));
    }
}

namespace {
    // A "UUID" reference as a Motion pin holds it: the handle's low and high halves.
    GraphValue::Value UUIDValue(uint64_t handle)
    {
        GraphValue::Value data = GraphValue::CreateEmptyArray();
        // Cutting down to uint32_t first keeps exactly the low 32 bits, and the shift on the next
        // line brings down the high ones. For 1800 the pair is 1800 and 0, and the order matters
        // to the reader.
        data.AddArrayElement(GraphValue::Value(int32_t(uint32_t(handle))));
        data.AddArrayElement(GraphValue::Value(int32_t(uint32_t(handle >> 32))));
        GraphValue::Value object = GraphValue::CreateObject("UUID");
        object.AddMember("Data", data);
        return object;
    }
}

// A Motion pin names its clip either way the registry's nodes hold it: Motion Player's "UUID" object and Quick
// State's int64. Each graph saved, read and compiled plays clip 1800.
TEST(MotionGraphEndToEnd, MotionPinsNameTheirClip)
{
    GraphFiles files({ { "Graphs/Player.tmograph", "Model: 1501\n0: {Nodes: [], Links: []}\n" },
                       { "Graphs/Quick.tmograph", "Model: 1501\n0: {Nodes: [], Links: []}\n" } });
    const AssetHandle clip = AddMotion(1800, LinearClip(2, 2.0f, 0.1f, 0.3f));

    MotionDesign player;
    player.Asset->Handle = 1600;
    Node* source = player.Main("Motion", "Motion Player");
    source->Inputs[0]->Value = UUIDValue(1800);
    // Motion Player's joint states are its third output, so the pins are named here instead of
    // relying on Connect's first-to-first default.
    player.Connect(source->Outputs.at(2), player.Main("Motion", "Output")->Inputs[0]);

    MotionDesign quick;
    quick.Asset->Handle = 1601;
    Node* machine = quick.Main("Motion", "State Machine");
    quick.Connect(machine, quick.Main("Motion", "Output"));
    Node* state = quick.Spawn(MotionGraph::StateMachineNodeRegistry(), "StateMachine", "Quick State", quick.SubGraph(machine));
    state->Inputs[0]->Value = GraphValue::Value(int64_t(1800));

    LoadedModel arm = ProjectArm(files);
    ASSERT_TRUE(arm.Model) << arm.Error;
    MotionGraphAssetSerializer serializer;
    LogCapture log;
    for (MotionDesign* design : { &player, &quick }) {
        // Adds the graph's handle to any failure message, since both designs run through the same
        // checks.
        SCOPED_TRACE(design->Asset->Handle);
        serializer.Serialize(files.Metadata(design->Asset->Handle), design->Asset);
        Ref<Asset> loaded;
        ASSERT_TRUE(serializer.TryLoadData(files.Metadata(design->Asset->Handle), loaded)) << log.ConsoleText();
        auto graphAsset = loaded.As<MotionGraphAsset>();
        ASSERT_TRUE(graphAsset->Prototype) << log.ConsoleText();
        Ref<MotionGraph::MotionGraph> graph = graphAsset->CreateInstance(1501, arm.Model, arm.Data, nullptr);
        ASSERT_TRUE(graph) << log.Text();
        for (int i = 0; i < 4; i++)
            graph->Process(0.05f);
        // Four frames of 0.05 seconds put the graph at 0.2, so the clip sampled directly at that
        // time must agree.
        const MotionGraph::JointStates expected = ClipAt(arm.Model, clip, 0.2f);
        ASSERT_TRUE(graph->GetJointStates());
        EXPECT_NEAR(graph->GetJointStates()->Values[0], expected.Values[0], 1e-5);
        EXPECT_NEAR(graph->GetJointStates()->Values[1], expected.Values[1], 1e-5);
        // Guards the comparison itself: with an expected value of zero, a graph that played
        // nothing could pass as well.
        EXPECT_NE(expected.Values[0], 0.0);
    }
    EXPECT_EQ(log.ConsoleCount("does not match the Pin type"), 0u) << log.ConsoleText();
    EXPECT_FALSE(log.Contains("SpawnNodeStatic()")) << log.Text();
}
