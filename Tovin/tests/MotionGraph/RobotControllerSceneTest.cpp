/*
 * Loads a scene from YAML whose one entity has both a robot controller and a MuJoCo scene, then
 * plays it and checks what the graph delivers. The graph goes through the prototype serializer
 * first, so the instance is built from the form that is read back from bytes. Joint targets are
 * followed from the graph to the simulation instance, and a scaled number shows that inputs from
 * the file, and later ones set by code, reach the nodes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"
#include "Scene/SceneYAMLTestSupport.h"
#include "Support/NullRenderer.h"
#include "Support/PrototypeFixtures.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Handles that tie the scene text to the assets added in SetUp; the same two constants must be
// used in both places.
constexpr AssetHandle Arm = 1501, GraphAsset = 902;
// The scene text names a graph input by this hash, not by its text.
const uint32_t Speed = Identifier("Speed").GetHash();

// Rest Pose -> "JointStates"; input "Speed" -> Multiply (Float) by 2 -> output "Scaled"; as the pack holds it.
std::unique_ptr<GraphPrototype> PackedPrototype()
{
    auto prototype = MotionPrototype(Arm);
    // Inputs are replaced, while the output below is appended, which keeps the outputs that
    // MotionPrototype has already put there.
    prototype->Inputs = {Endpoint("Speed", 0.0f)};
    prototype->Outputs.push_back(Endpoint("Scaled", 0.0f));
    prototype->Nodes.push_back(MotionNode("Rest Pose", 1));
    prototype->Nodes.push_back(MotionNode("Multiply (Float)", 2, {Endpoint("Multiplier", 2.0f)}));
    // The ids 1 and 2 are the nodes made above, and 0 stands for the graph's own side of a
    // connection.
    prototype->Connections = {Connection(6, 1, "JointStates", 0, "JointStates"), Connection(2, 0, "Speed", 2, "Value"),
                              Connection(6, 2, "Out", 0, "Scaled")};
    // Written and read back, so the test runs on what survives serialisation. The byte vector has
    // to outlive the stream that reads from it.
    const std::vector<uint8_t> bytes = WritePrototype(*prototype);
    MemoryStreamReader stream(bytes);
    auto read = std::make_unique<GraphPrototype>();
    EXPECT_TRUE(GraphPrototypeSerializer::Deserialize(stream, *read));
    return read;
}

class RobotControllerSceneTest : public SceneYAMLTest {
protected:
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        // Both assets are registered before a test loads its scene, so that the handles in the
        // text can be resolved.
        m_Assets->AddObject(Arm, Ref<MujocoSceneAsset>::Create(MotionData("TwoLinkArm.xml")));
        Ref<MotionGraphAsset> graph = Ref<MotionGraphAsset>::Create();
        graph->Prototype = PackedPrototype();
        m_Assets->AddObject(GraphAsset, graph);
    }

    // As fixture members, both scopes are in place before SetUp runs and last until the test is
    // over.
    NullRendererScope m_Renderer;
    ScopedRecordingPhysics m_Physics{true};
};

} // namespace

TEST_F(RobotControllerSceneTest, APackedGraphDrivesTheArmWithTheFilesInputs)
{
    Ref<Scene> scene = Ref<Scene>::Create("Robot", false, true);
    // Doubled braces are fmt's escape for a single one. The three placeholders take the graph's
    // handle, the input's hash and the arm's handle, in that order.
    SceneSerializer::DeserializeEntities(YAML::Load(fmt::format(R"([
        {{Entity: 1, RobotControllerComponent: {{MotionGraph: {}, GraphInputs: {{{}: 1.5}}}},
          MujocoSceneComponent: {{MujocoScene: {}}}}}])",
                                                                GraphAsset, Speed, Arm)),
                                         scene, nullptr);
    Entity root = scene->GetEntityWithUUID(1);
    // Loading the entities already creates the graph instance; starting the runtime is not needed
    // for that.
    Ref<MotionGraph::MotionGraph> graph = root.GetComponent<RobotControllerComponent>().Instance;
    ASSERT_TRUE(graph);
    scene->OnRuntimeStart();
    Ref<MujocoSceneInstance> instance = root.GetComponent<MujocoSceneComponent>().Instance;
    ASSERT_TRUE(instance && instance->HasSimulation());
    // The graph must work on the very model the simulation uses, not on a second one loaded from
    // the same asset.
    ASSERT_EQ(graph->GetModel(), instance->GetModel());
    for (int frame = 0; frame < 10; frame++)
        scene->GetTimeManager().Tick();

    const MotionGraph::JointStates* targets = instance->GetJointStateTargets();
    ASSERT_TRUE(targets);
    EXPECT_EQ(targets->Values, (std::vector<double>{0.3, -0.6, 0.1, 0.2})) << "the arm's keyframe";
    // Reads the graph's output again on each call, so the same lambda serves before and after the
    // input changes.
    auto scaled = [&] { return graph->OutputEndpoint.Streams.InStreams.at(Identifier("Scaled")).GetFloat32(); };
    // 1.5 from the scene text times the multiplier 2 gives 3.
    EXPECT_EQ(scaled(), 3.0f);

    // Speed is already a hash, so it is wrapped in an Identifier rather than hashed as text. The
    // next update then gives 2 * 2 = 4.
    graph->FindInput(Identifier(Speed))->Set(2.0f);
    scene->UpdateRobotControllers(StepContext{20000000, 0, nullptr}, true, nullptr);
    EXPECT_EQ(scaled(), 4.0f);
    scene->OnRuntimeStop();
}
