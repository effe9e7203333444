/*
 * Checks how a scene updates its robot controllers: which robots are processed, where their events
 * and joint states go, and when unusual joint values are reported. The robots are built by hand
 * around a recording MuJoCo instance and a graph with one counting node, so results are read from
 * recorded calls, frame counts and captured log text. The warnings and the robot origin are state
 * shared beyond a single scene, which is why the fixture resets the reports around each test. The
 * flag passed to UpdateRobotControllers separates running play (true) from posing outside the
 * runtime (false).
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scene/GraphSceneFixture.h"
#include "Scene/GraphTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/FakeScripts.h"
#include "Support/LogCapture.h"
#include "Support/RecordingMujocoInstance.h"
#include "Support/RecordingPhysics.h"
#include "Support/StandInCalls.h"
#include "Support/StandInRecorder.h"
#include "Tovin/MotionGraph/IK/ModelFrame.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;
using Tovin::Testing::Hex;
using Tovin::Testing::MakeEvent;
using Tovin::StandIns::StandInRecorder;

namespace {

// Counts its frames and the timestep it was given.
struct CountingNode : MotionGraph::NodeProcessor {
    // The id is fixed because each graph built here holds just this one node.
    CountingNode() : NodeProcessor(UUID(5)) {}
    float Process(float timestep) override
    {
        Frames++;
        LastTimestep = timestep;
        return 0.0f;
    }
    int Frames = 0;
    float LastTimestep = 0.0f;
};

class SceneRobotControllersTest : public Testing::GraphSceneFixture {
protected:
    void SetUp() override
    {
        GraphSceneFixture::SetUp();
        // Joint warnings are given once per process, so one raised by an earlier test would
        // otherwise silence those expected here.
        Scene::ResetRobotControllerReports();
    }
    void TearDown() override
    {
        GraphSceneFixture::TearDown();
        // Cleared again so that warnings raised here do not silence a later test in the same
        // process.
        Scene::ResetRobotControllerReports();
    }

    // A robot whose graph's joint states are (positions, velocities), on a model of one joint per position
    // (joint 0 limited to [-1, 1] and unnamed) with one dof per velocity. The graph has no MuJoCo model: its
    // "JointStates" output views the record the test fills.
    Entity MakeRobot(const std::string& name, const std::vector<double>& qpos, const std::vector<double>& qvel,
                     bool compiled = true)
    {
        Entity robot = m_Scene->CreateEntity(name);
        // 77 is the id that appears at the front of this instance's recorded calls.
        Ref<MujocoSceneInstance> instance = Ref<Testing::RecordingMujocoInstance>::Create(77);
        // Without this block the instance has no Model, which is the uncompiled case.
        if (compiled) {
            instance->Model = std::make_unique<MujocoModelInfo>();
            // Each joint gets a name, its limited flag, its position index and its range. All of
            // them carry the range [-1, 1], but only joint 0 has the flag set, so the range of the
            // others must be ignored.
            for (size_t j = 0; j < qpos.size(); j++)
                instance->Model->Joints.push_back({j == 0 ? "" : "joint" + std::to_string(j), j == 0, int32_t(j),
                                                   -1.0, 1.0});
            instance->Model->NV = int32_t(qvel.size());
            // Dof d belongs to joint d, and any dofs beyond the last joint are given to that last
            // one: one position with two velocities maps both to joint 0. At least one position is
            // needed, or size() - 1 would wrap around.
            for (size_t d = 0; d < qvel.size(); d++)
                instance->Model->DofJoint.push_back(int32_t(std::min(d, qpos.size() - 1)));
        }
        robot.AddComponent<MujocoSceneComponent>().Instance = instance;
        auto graph = Ref<MotionGraph::MotionGraph>::Create(UUID(1), 77, nullptr, nullptr);
        graph->AddNode(std::make_unique<CountingNode>());
        // With a null model the graph has no sizes of its own, so the record is filled here before
        // the view of it is taken. The graph owns the record, so the view stays valid as long as
        // the graph does.
        graph->DefaultJointStates.Assign(qpos, qvel);
        graph->OutputEndpoint.Streams.InStreams.insert_or_assign(MotionGraph::JointStatesOutput,
                                                                 MotionGraph::JointStatesView(graph->DefaultJointStates));
        robot.AddComponent<RobotControllerComponent>().Instance = graph;
        return robot;
    }
    static MotionGraph::MotionGraph& GraphOf(Entity robot)
    {
        return *robot.GetComponent<RobotControllerComponent>().Instance.Raw();
    }
    // The cast relies on MakeRobot adding a CountingNode as the graph's first node.
    static int FramesOf(Entity robot) { return static_cast<CountingNode&>(*GraphOf(robot).Nodes[0]).Frames; }
};

} // namespace

TEST_F(SceneRobotControllersTest, ControllersProcessAndRouteTheirEvents)
{
    // Three robots with equal joint values but different reasons to be processed or not: a script
    // to receive events, a policy that drives the instance, and no instance at all.
    Entity scripted = MakeRobot("Scripted", {0.5}, {1.0});
    scripted.GetComponent<TransformComponent>().Translation = {3.0f, 4.0f, 5.0f};
    GiveScript(scripted, 42);
    Entity policy = MakeRobot("Policy", {0.5}, {1.0});
    policy.GetComponent<MujocoSceneComponent>().Instance.As<Testing::RecordingMujocoInstance>()->PolicyDriven = true;
    Entity withoutModel = MakeRobot("NoInstance", {0.5}, {1.0});
    withoutModel.GetComponent<MujocoSceneComponent>().Instance = nullptr;
    // Each queue starts with one event, so a queue that is empty later shows that its robot was
    // handled.
    for (Entity robot : {scripted, policy, withoutModel})
        GraphOf(robot).OutgoingEvents.Push(MakeEvent(1));

    m_Scene->UpdateRobotControllers(Step, true, nullptr);
    EXPECT_EQ(FramesOf(scripted), 1);
    EXPECT_FLOAT_EQ(static_cast<CountingNode&>(*GraphOf(scripted).Nodes[0]).LastTimestep, 0.02f);
    // The origin is shared state that outlasts the update. Only the scripted robot was processed,
    // so it holds that robot's translation.
    EXPECT_EQ(MotionGraph::RobotOrigin(), glm::vec3(3.0f, 4.0f, 5.0f));
    // A single call is expected: instance 77 with one position and one velocity, from the scripted
    // robot.
    EXPECT_EQ(Testing::StandInArguments("MujocoSceneInstance::ValidateIncomingJointStates"),
              std::vector<std::string>{"77 1 1"});
    // The event reaches script 42 in its binary form, which is compared as hex.
    EXPECT_EQ(Testing::StandInArguments("Managed::InvokeMethod"),
              std::vector<std::string>{"42 OnRobotControllerEventInternal " + Hex(MakeEvent(1))});
    EXPECT_TRUE(GraphOf(scripted).OutgoingEvents.IsEmpty());
    // Policy-driven: not processed, events kept for later; no instance: skipped.
    EXPECT_EQ(FramesOf(policy), 0);
    EXPECT_FALSE(GraphOf(policy).OutgoingEvents.IsEmpty());
    EXPECT_EQ(FramesOf(withoutModel), 0);

    // Outside the runtime, policies are posed too, nothing validates, and events go to the sink.
    StandInRecorder::Reset();
    std::vector<std::string> sunk;
    const Scene::GraphEventSink sink = [&](Entity entity, const GraphEvent& event) {
        sunk.push_back(entity.Name() + " " + Hex(event));
    };
    m_Scene->UpdateRobotControllers(Step, false, &sink);
    EXPECT_EQ(FramesOf(policy), 1);
    // Only one event arrives: the scripted robot's queue was emptied by the first update, and the
    // robot without an instance is skipped and keeps its own.
    EXPECT_EQ(sunk, std::vector<std::string>{"Policy " + Hex(MakeEvent(1))});
    EXPECT_EQ(Testing::StandInArguments("MujocoSceneInstance::ValidateIncomingJointStates").size(), 0u);
    // Keeps only the instance's calls, in the order they were made.
    std::vector<std::string> posing;
    for (const std::string& call : StandInRecorder::GetCalls())
        if (call.starts_with("MujocoSceneInstance::"))
            posing.push_back(call);
    // Each robot is finished before the next begins. Within one, the order matters: the joint
    // states are set, the forward pass works out body poses from them, and only then are the
    // entities synchronised. Both instances have id 77, so the list does not tell which robot came
    // first.
    const std::vector<std::string> expected = {
        "MujocoSceneInstance::SetJointStates 77 1 1", "MujocoSceneInstance::Forward 77",
        "MujocoSceneInstance::SyncToEntities 77",     "MujocoSceneInstance::SetJointStates 77 1 1",
        "MujocoSceneInstance::Forward 77",            "MujocoSceneInstance::SyncToEntities 77",
    };
    EXPECT_EQ(posing, expected);

    // Without a sink the rest is discarded.
    GraphOf(policy).OutgoingEvents.Push(MakeEvent(3));
    m_Scene->UpdateRobotControllers(Step, false, nullptr);
    EXPECT_TRUE(GraphOf(policy).OutgoingEvents.IsEmpty());
}
TEST_F(SceneRobotControllersTest, JointChecksWarnOncePerProcess)
{
    struct Case {
        std::vector<double> Qpos, Qvel;
        const char* Warning; // "" for none
    };
    // Both bounds are inclusive: 1.0 and 60.0 pass, while 1.5 and 60.0001 are reported. The second
    // row fails on joint 0, which has no name and so prints as '<unknown>'; in the third, dof 1 is
    // traced to joint1 through DofJoint.
    const Case cases[] = {
        {{1.0, 5.0}, {60.0, -60.0}, ""}, // at the limit; joint1 is not limited; speeds at the bound
        {{1.5}, {0.0}, "(joint '<unknown>', qpos=1.5, range=[-1, 1], nq=1, nv=1)."},
        {{0.0, 0.0}, {0.0, 60.0001}, "(dof=1, joint='joint1', qvel=60.0001, nq=2, nv=2)."},
    };
    for (const Case& c : cases) {
        // Without this, the report from one row would suppress the one expected from the next.
        Scene::ResetRobotControllerReports();
        StandInRecorder::Reset();
        Ref<Scene> scene = Ref<Scene>::Create("Checks");
        // MakeRobot builds into m_Scene, so the row's own scene takes its place until the second
        // swap. That keeps robots of earlier rows out of this update.
        std::swap(m_Scene, scene);
        Entity robot = MakeRobot("R", c.Qpos, c.Qvel);
        Entity twin = MakeRobot("Twin", c.Qpos, c.Qvel);
        Testing::LogCapture log;
        // Two robots over two updates give four chances to warn, of which only one may be used.
        m_Scene->UpdateRobotControllers(Step, true, nullptr);
        m_Scene->UpdateRobotControllers(Step, true, nullptr);
        std::swap(m_Scene, scene);
        const std::string text = log.Text();
        if (std::string(c.Warning).empty()) {
            EXPECT_EQ(text.find("MotionGraph produced"), std::string::npos) << text;
            continue;
        }
        // Counts the occurrences, searching on from one character past each hit.
        size_t reports = 0;
        for (size_t at = text.find("MotionGraph produced"); at != std::string::npos;
             at = text.find("MotionGraph produced", at + 1))
            reports++;
        EXPECT_EQ(reports, 1u) << text;
        EXPECT_NE(text.find(c.Warning), std::string::npos) << text;
        // Both robots break the same rule, so the entity's name and id are what show which one was
        // reported.
        EXPECT_NE(text.find(fmt::format("on entity 'Twin' ({})", uint64_t(twin.GetUUID()))), std::string::npos)
            << "the last controller is checked first: " << text;
        // Two robots times two updates make four calls: a reported value is still passed on,
        // neither dropped nor held back.
        EXPECT_EQ(Testing::StandInArguments("MujocoSceneInstance::ValidateIncomingJointStates").size(), 4u)
            << "joint states still go to the instance";
        (void)robot;
    }

    // No compiled model: nothing to check against.
    Scene::ResetRobotControllerReports();
    // 9.0 and 99.0 would break both bounds if there were a model to supply limits and dofs.
    MakeRobot("Uncompiled", {9.0}, {99.0}, false);
    Testing::LogCapture log;
    m_Scene->UpdateRobotControllers(Step, true, nullptr);
    EXPECT_FALSE(log.Contains("MotionGraph produced")) << log.Text();
}


// The robot origin is the controller's world translation only: a root yawed a quarter turn offsets its graph's
// targets without turning them.
TEST_F(SceneRobotControllersTest, AYawedRootOffsetsTargetsWithoutTurningThem)
{
    Entity robot = MakeRobot("Yawed", {0.5}, {1.0});
    TransformComponent& transform = robot.GetComponent<TransformComponent>();
    transform.Translation = {3.0f, 4.0f, 5.0f};
    // A quarter turn about Y would carry an offset along X onto another axis, so a rotation
    // applied by mistake cannot go unnoticed.
    transform.SetRotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f)));
    m_Scene->UpdateRobotControllers(Step, true, nullptr);
    EXPECT_EQ(MotionGraph::RobotOrigin(), glm::vec3(3.0f, 4.0f, 5.0f));
    // (3.5, 4, 5) minus the origin (3, 4, 5) leaves (0.5, 0, 0), still along X despite the yaw.
    EXPECT_EQ(MotionGraph::ToModelFrame({3.5f, 4.0f, 5.0f}, glm::vec3(0.0f)).Position, glm::dvec3(0.5, 0.0, 0.0));
}
