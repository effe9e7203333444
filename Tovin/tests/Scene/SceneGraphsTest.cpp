#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/RecordingMujocoInstance.h"
#include "Support/RecordingPhysics.h"
#include "Support/StandInCalls.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using Tovin::StandIns::StandInRecorder;

namespace {

constexpr uint64_t ValidScript = 500;
const StepContext Step{20000000, 0, nullptr}; // 20 ms

GraphEvent MakeEvent(uint8_t first)
{
    GraphEvent event;
    event.Bytes[0] = first;
    event.Bytes[23] = 0xee;
    return event;
}

std::string Hex(const GraphEvent& event)
{
    std::string text;
    for (uint8_t byte : event.Bytes)
        text += fmt::format("{:02x}", byte);
    return text;
}

class SceneGraphsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StandInRecorder::Reset();
        Testing::FakeScripts::Reset();
        Testing::FakeScripts::AddKnownScript(ValidScript);
        Scene::ResetRobotControllerReports();
        SceneTestAccess::SetPlaying(*m_Scene, true);
    }
    void TearDown() override
    {
        SceneTestAccess::SetPlaying(*m_Scene, false);
        Testing::FakeScripts::Reset();
        Scene::ResetRobotControllerReports();
        StandInRecorder::Reset();
    }

    // A robot whose graph's joint states are (positions, velocities), on a model of one joint per position
    // (joint 0 limited to [-1, 1] and unnamed) with one dof per velocity.
    Entity MakeRobot(const std::string& name, const std::vector<double>& qpos, const std::vector<double>& qvel,
                     bool compiled = true)
    {
        Entity robot = m_Scene->CreateEntity(name);
        Ref<MujocoSceneInstance> instance = Ref<Testing::RecordingMujocoInstance>::Create(77);
        if (compiled) {
            instance->Model = std::make_unique<MujocoModelInfo>();
            for (size_t j = 0; j < qpos.size(); j++)
                instance->Model->Joints.push_back({j == 0 ? "" : "joint" + std::to_string(j), j == 0, int32_t(j),
                                                   -1.0, 1.0});
            instance->Model->NV = int32_t(qvel.size());
            for (size_t d = 0; d < qvel.size(); d++)
                instance->Model->DofJoint.push_back(int32_t(std::min(d, qpos.size() - 1)));
        }
        robot.AddComponent<MujocoSceneComponent>().Instance = instance;
        Ref<MotionGraph::MotionGraph> graph = Ref<MotionGraph::MotionGraph>::Create();
        graph->GetJointStates().Assign(qpos, qvel);
        robot.AddComponent<RobotControllerComponent>().Instance = graph;
        return robot;
    }
    static MotionGraph::MotionGraph& GraphOf(Entity robot)
    {
        return *robot.GetComponent<RobotControllerComponent>().Instance;
    }
    // A script object known by that number, which its calls are recorded with.
    void GiveScript(Entity entity, uint64_t object)
    {
        ScriptComponent& script = entity.AddComponent<ScriptComponent>();
        script.ScriptID = ValidScript;
        script.ManagedInstance = Testing::FakeScripts::NewInstance(object);
        m_Scene->GetScriptStorage().EntityStorage[entity.GetUUID()].ScriptID = ValidScript;
    }

    // Scene start gets a recording world, whose character controllers record their moves.
    Testing::ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Graphs");
};

} // namespace

TEST_F(SceneGraphsTest, RobotControllersProcessAndRouteTheirEvents)
{
    Entity scripted = MakeRobot("Scripted", {0.5}, {1.0});
    scripted.GetComponent<TransformComponent>().Translation = {3.0f, 4.0f, 5.0f};
    GiveScript(scripted, 42);
    Entity policy = MakeRobot("Policy", {0.5}, {1.0});
    policy.GetComponent<MujocoSceneComponent>().Instance.As<Testing::RecordingMujocoInstance>()->PolicyDriven = true;
    Entity withoutModel = MakeRobot("NoInstance", {0.5}, {1.0});
    withoutModel.GetComponent<MujocoSceneComponent>().Instance = nullptr;
    for (Entity robot : {scripted, policy, withoutModel})
        GraphOf(robot).GetEvents().Push(MakeEvent(1));

    m_Scene->UpdateRobotControllers(Step, true, nullptr);
    EXPECT_EQ(GraphOf(scripted).GetProcessCount(), 1u);
    EXPECT_EQ(MotionGraph::RobotRootPosition(), glm::vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(Testing::StandInArguments("MujocoSceneInstance::ValidateIncomingJointStates"),
              std::vector<std::string>{"77 1 1"});
    EXPECT_EQ(Testing::StandInArguments("Managed::InvokeMethod"),
              std::vector<std::string>{"42 OnRobotControllerEventInternal " + Hex(MakeEvent(1))});
    EXPECT_TRUE(GraphOf(scripted).GetEvents().IsEmpty());
    // Policy-driven: not processed, events kept for later; no instance: skipped.
    EXPECT_EQ(GraphOf(policy).GetProcessCount(), 0u);
    EXPECT_EQ(GraphOf(policy).GetEvents().Size(), 1u);
    EXPECT_EQ(GraphOf(withoutModel).GetProcessCount(), 0u);

    // Outside the runtime, policies are posed too, nothing validates, and events go to the sink.
    StandInRecorder::Reset();
    std::vector<std::string> sunk;
    const Scene::GraphEventSink sink = [&](Entity entity, const GraphEvent& event) {
        sunk.push_back(entity.Name() + " " + Hex(event));
    };
    m_Scene->UpdateRobotControllers(Step, false, &sink);
    EXPECT_EQ(GraphOf(policy).GetProcessCount(), 1u);
    EXPECT_EQ(sunk, std::vector<std::string>{"Policy " + Hex(MakeEvent(1))});
    EXPECT_EQ(Testing::StandInArguments("MujocoSceneInstance::ValidateIncomingJointStates").size(), 0u);
    std::vector<std::string> posing;
    for (const std::string& call : StandInRecorder::GetCalls())
        if (call.starts_with("MujocoSceneInstance::"))
            posing.push_back(call);
    const std::vector<std::string> expected = {
        "MujocoSceneInstance::SetJointStates 77 1 1", "MujocoSceneInstance::Forward 77",
        "MujocoSceneInstance::SyncToEntities 77",     "MujocoSceneInstance::SetJointStates 77 1 1",
        "MujocoSceneInstance::Forward 77",            "MujocoSceneInstance::SyncToEntities 77",
    };
    EXPECT_EQ(posing, expected);
}

TEST_F(SceneGraphsTest, JointChecksWarnOncePerProcess)
{
    struct Case {
        std::vector<double> Qpos, Qvel;
        const char* Warning; // "" for none
    };
    const Case cases[] = {
        {{1.0, 5.0}, {60.0, -60.0}, ""}, // at the limit; joint1 is not limited; speeds at the bound
        {{1.5}, {0.0}, "(joint '<unknown>', qpos=1.5, range=[-1, 1], nq=1, nv=1)."},
        {{0.0, 0.0}, {0.0, 60.0001}, "(dof=1, joint='joint1', qvel=60.0001, nq=2, nv=2)."},
    };
    for (const Case& c : cases) {
        Scene::ResetRobotControllerReports();
        StandInRecorder::Reset();
        Ref<Scene> scene = Ref<Scene>::Create("Checks");
        std::swap(m_Scene, scene);
        Entity robot = MakeRobot("R", c.Qpos, c.Qvel);
        Entity twin = MakeRobot("Twin", c.Qpos, c.Qvel);
        Testing::LogCapture log;
        m_Scene->UpdateRobotControllers(Step, true, nullptr);
        m_Scene->UpdateRobotControllers(Step, true, nullptr);
        std::swap(m_Scene, scene);
        const std::string text = log.Text();
        if (std::string(c.Warning).empty()) {
            EXPECT_EQ(text.find("MotionGraph produced"), std::string::npos) << text;
            continue;
        }
        size_t reports = 0;
        for (size_t at = text.find("MotionGraph produced"); at != std::string::npos;
             at = text.find("MotionGraph produced", at + 1))
            reports++;
        EXPECT_EQ(reports, 1u) << text;
        EXPECT_NE(text.find(c.Warning), std::string::npos) << text;
        EXPECT_NE(text.find(fmt::format("on entity 'Twin' ({})", uint64_t(twin.GetUUID()))), std::string::npos)
            << "the last controller is checked first: " << text;
        EXPECT_EQ(Testing::StandInArguments("MujocoSceneInstance::ValidateIncomingJointStates").size(), 4u)
            << "joint states still go to the instance";
        (void)robot;
    }

    // No compiled model: nothing to check against.
    Scene::ResetRobotControllerReports();
    MakeRobot("Uncompiled", {9.0}, {99.0}, false);
    Testing::LogCapture log;
    m_Scene->UpdateRobotControllers(Step, true, nullptr);
    EXPECT_FALSE(log.Contains("MotionGraph produced")) << log.Text();
}

namespace {

class SceneAnimationTest : public SceneGraphsTest {
protected:
    // An animated entity with one bone entity; its graph moves the root by (1, 0, 0) and turns it by
    // `turn` each update.
    Entity MakeAnimated(const std::string& name, const glm::quat& turn)
    {
        Entity animated = m_Scene->CreateEntity(name);
        Entity bone = m_Scene->CreateChildEntity(animated, name + "Bone");
        AnimationComponent& component = animated.AddComponent<AnimationComponent>();
        component.BoneEntityIds = {bone.GetUUID()};
        component.RootTransform = glm::mat3(2.0f);
        component.Instance = Ref<AnimationGraph::AnimationGraph>::Create();
        AnimationGraph::Pose& pose = component.Instance->GetPose();
        pose.RootMotionTranslation = {1.0f, 0.0f, 0.0f};
        pose.RootMotionRotation = turn;
        pose.Bones.push_back({{0.0f, 1.0f, 0.0f}, 3.0f, glm::angleAxis(0.5f, glm::vec3(0.0f, 0.0f, 1.0f))});
        return animated;
    }
    static AnimationGraph::AnimationGraph& GraphOf(Entity entity)
    {
        return *entity.GetComponent<AnimationComponent>().Instance;
    }
};

} // namespace

TEST_F(SceneAnimationTest, PosesBonesAndAppliesRootMotion)
{
    const glm::quat turn = glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
    Entity walker = MakeAnimated("Walker", turn);
    Entity still = MakeAnimated("Still", glm::quat(1.0f, 1e-7f, 0.0f, -1e-7f));
    still.GetComponent<TransformComponent>().SetRotation(turn);
    const glm::quat stillRotation = still.GetComponent<TransformComponent>().Rotation;
    Entity body = MakeAnimated("Body", turn);
    body.AddComponent<RigidBodyComponent>();
    Entity boneless = MakeAnimated("Boneless", turn);
    boneless.GetComponent<AnimationComponent>().BoneEntityIds.clear();
    GraphOf(boneless).GetEvents().Push(MakeEvent(9));

    m_Scene->UpdateAnimation(Step, true, nullptr);

    const TransformComponent& bone = m_Scene->FindEntityByTag("WalkerBone").GetComponent<TransformComponent>();
    EXPECT_EQ(bone.Translation, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(bone.Scale, glm::vec3(3.0f));
    EXPECT_NEAR(bone.RotationEuler.z, 0.5f, 1e-5f);

    const TransformComponent& moved = walker.GetComponent<TransformComponent>();
    EXPECT_EQ(moved.Translation, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(moved.RotationEuler.y, 0.5f, 1e-5f);
    const TransformComponent& kept = still.GetComponent<TransformComponent>();
    EXPECT_EQ(kept.Translation, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(kept.Rotation, stillRotation) << "a turn within epsilon of the identity keeps the rotation";
    EXPECT_EQ(body.GetComponent<TransformComponent>().Translation, glm::vec3(0.0f)) << "physics moves rigid bodies";

    EXPECT_EQ(GraphOf(boneless).GetUpdateCount(), 0u);
    EXPECT_EQ(GraphOf(boneless).GetEvents().Size(), 1u);
    EXPECT_EQ(boneless.GetComponent<TransformComponent>().Translation, glm::vec3(0.0f));

    // Outside the runtime only the bones move; a stopped scene animates nothing.
    m_Scene->UpdateAnimation(Step, false, nullptr);
    EXPECT_EQ(walker.GetComponent<TransformComponent>().Translation, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(GraphOf(walker).GetUpdateCount(), 2u);
    SceneTestAccess::SetPlaying(*m_Scene, false);
    m_Scene->UpdateAnimation(Step, true, nullptr);
    EXPECT_EQ(GraphOf(walker).GetUpdateCount(), 2u);
}

TEST_F(SceneAnimationTest, ControllersTakeTheRootMotionAndScriptsTheEvents)
{
    SceneTestAccess::SetPlaying(*m_Scene, false);
    m_Scene->OnRuntimeStart();
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    Entity controlled = MakeAnimated("Controlled", quarter);
    controlled.AddComponent<CharacterControllerComponent>();
    GiveScript(controlled, 42);
    Entity unscripted = MakeAnimated("Unscripted", quarter);
    for (Entity entity : {controlled, unscripted})
        GraphOf(entity).GetEvents().Push(MakeEvent(2));
    StandInRecorder::Reset();

    std::vector<std::string> sunk;
    const Scene::GraphEventSink sink = [&](Entity entity, const GraphEvent&) { sunk.push_back(entity.Name()); };
    m_Scene->UpdateAnimation(Step, true, &sink);
    EXPECT_EQ(Testing::StandInArguments("CharacterController::Move"), std::vector<std::string>{"2 0 0"});
    const std::vector<std::string> rotate = Testing::StandInArguments("CharacterController::Rotate");
    ASSERT_EQ(rotate.size(), 1u);
    EXPECT_NEAR(std::stof(Testing::SplitArguments(rotate[0]).at(2)), quarter.y, 1e-6f);
    EXPECT_EQ(controlled.GetComponent<TransformComponent>().Translation, glm::vec3(0.0f));
    EXPECT_EQ(Testing::StandInArguments("Managed::InvokeMethod"),
              std::vector<std::string>{"42 OnAnimationEventInternal " + Hex(MakeEvent(2))});
    EXPECT_EQ(sunk, std::vector<std::string>{"Unscripted"});
    m_Scene->OnRuntimeStop();
}

using SceneGraphsDeathTest = SceneGraphsTest;

TEST_F(SceneGraphsDeathTest, AnEventForAnEntityWithoutInstanceIsFatal)
{
    Entity entity = m_Scene->CreateEntity("E");
    entity.AddComponent<ScriptComponent>().ScriptID = ValidScript;
    EXPECT_EXIT(m_Scene->OnAnimationGraphEvent(entity, MakeEvent(0)), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Script/CSharpObject:[0-9]+\\)");
}
