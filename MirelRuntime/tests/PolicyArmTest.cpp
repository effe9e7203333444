#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <mujoco/mujoco.h>

#include "RuntimeTestSupport.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

using Node = MotionGraph::PolicyInferenceNode;

// The sample's hold policy: joints shoulder and elbow, their defaults and action scale, and its model's
// weights (hold.onnxtxt): action = observation x W, observation = (q - default, qd).
constexpr std::array<float, 2> Defaults = {0.3f, 0.6f};
constexpr float Scale = 0.5f;
constexpr float W[4][2] = {{-0.5f, 0.0f}, {0.0f, -0.5f}, {-0.0625f, 0.0f}, {0.0f, -0.0625f}};

std::array<float, 2> RawRun(const std::vector<float>& observation)
{
    std::array<float, 2> raw = {0.0f, 0.0f};
    for (size_t j = 0; j < 2; j++)
        for (size_t i = 0; i < 4; i++)
            raw[j] += observation[i] * W[i][j];
    return raw;
}

struct PolicyArmProbe {
    int Frames = 0;
    int ReadyFrames = 0;
    int ControlSteps = 0;
    bool OnItsOwnModel = true;  // the node drives the PolicyArm's model only
    bool ObservationRead = true; // (q - default, qd) of the PolicyArm's data
    bool TargetsFollowActions = true;
    bool ArmKeepsItsGains = true;
    bool ServosMasked = true; // the PolicyArm's own servos exert nothing while the policy drives its joints
    std::array<double, 2> Joints = {0.0, 0.0};
    std::array<float, 2> LastAction = {0.0f, 0.0f};
    std::array<float, 2> RawNow = {0.0f, 0.0f};
};

class PolicyArmLayer : public RuntimeLayer {
public:
    PolicyArmLayer(const std::filesystem::path& directory, PolicyArmProbe& probe) : RuntimeLayer(directory), m_Probe(probe) {}

    void OnUpdate(Timestep ts) override
    {
        RuntimeLayer::OnUpdate(ts);
        m_Probe.Frames++;
        Scene& scene = *GetScene();
        Ref<MujocoSceneInstance> arm = scene.FindEntityByTag("Arm").GetComponent<MujocoSceneComponent>().Instance;
        Ref<MujocoSceneInstance> policyArm = scene.FindEntityByTag("PolicyArm").GetComponent<MujocoSceneComponent>().Instance;
        if (!arm || !policyArm || !policyArm->HasSimulation())
            return;
        // The plain arm's position servos keep their gains while the policy drives its neighbour.
        for (int a = 0; a < arm->GetModel()->nu; a++)
            m_Probe.ArmKeepsItsGains = m_Probe.ArmKeepsItsGains && arm->GetModel()->actuator_gainprm[a * mjNGAIN] == 200.0;
        Node* node = Node::GetPrimaryNode();
        if (!node || !node->IsReady())
            return;
        m_Probe.ReadyFrames++;
        for (int a = 0; a < policyArm->GetModel()->nu; a++)
            m_Probe.ServosMasked = m_Probe.ServosMasked && policyArm->GetModel()->actuator_gainprm[a * mjNGAIN] == 0.0;
        m_Probe.OnItsOwnModel = m_Probe.OnItsOwnModel && node->GetModel() == policyArm->GetModel();
        const mjData* data = policyArm->GetData();
        const std::vector<float> observation = node->BuildObservation();
        const std::array<float, 4> expected = {float(data->qpos[0]) - Defaults[0], float(data->qpos[1]) - Defaults[1],
                                               float(data->qvel[0]), float(data->qvel[1])};
        m_Probe.ObservationRead = m_Probe.ObservationRead && observation.size() == 4;
        for (size_t i = 0; i < 4 && i < observation.size(); i++)
            m_Probe.ObservationRead = m_Probe.ObservationRead && std::abs(observation[i] - expected[i]) < 1e-6f;
        m_Probe.ControlSteps = node->m_ControlStepCount;
        if (node->m_LastAction.size() == 2 && node->m_Targets.size() == 2) {
            for (size_t j = 0; j < 2; j++) {
                const float action = node->m_LastAction[j];
                m_Probe.TargetsFollowActions = m_Probe.TargetsFollowActions && std::abs(action) <= 5.0f &&
                                               node->m_Targets[j] == Scale * action + Defaults[j];
                m_Probe.LastAction[j] = action;
            }
        }
        if (observation.size() == 4)
            m_Probe.RawNow = RawRun(observation);
        m_Probe.Joints = {data->qpos[0], data->qpos[1]};
    }

private:
    PolicyArmProbe& m_Probe;
};

class PolicyArmApplication : public RuntimeApplication {
public:
    PolicyArmApplication(const ApplicationSpecification& specification, const std::filesystem::path& directory,
                         PolicyArmProbe& probe)
        : RuntimeApplication(specification, directory), m_Probe(probe) {}
    void OnInit() override { PushLayer(new PolicyArmLayer(GetProjectDirectory(), m_Probe)); }

private:
    PolicyArmProbe& m_Probe;
};

} // namespace

// The sample's PolicyArm over 250 frames (250 MuJoCo ticks of 10 substeps, 5 s): its script asks for the
// hold policy, the graph's policy node loads it from the project's files and infers every fourth substep;
// its targets are default + scale x clamp(raw action) and the arm settles on its defaults.
TEST(PolicyArmTest, TheSamplesPolicyArmHoldsItsDefaultPose)
{
    Node::ResetForTests();
#ifndef TV_SANDBOX_HAS_SCRIPTS
    // Packed without its script assembly: ask for the policy as the arm's script does.
    Node::RequestPolicy("Policies/Arm/hold.json");
#endif
    PolicyArmProbe probe;
    std::string log, app;
    {
        ScopedCore core;
        Application::SetIsRuntime(true); // as the player's start-up does: sounds come from the pack's bank
        ApplicationSpecification specification = MakeRuntimeSpecification();
        specification.MaxFrames = 250;
        {
            PolicyArmApplication player(specification, TV_SANDBOX_PROJECT_DIR, probe);
            player.Run();
        }
        Application::SetIsRuntime(false);
        log = core.ReadLog();
        app = core.ReadLog("APP.log");
    }
    Node::ResetForTests();

    EXPECT_EQ(probe.Frames, 250);
    EXPECT_NE(log.find("PolicyInferenceNode: policy 'Policies/Arm/hold.json' ONNX model expects 4 input dims, "
                       "descriptor observation spec produces 4 dims (joints=2)"),
              std::string::npos)
        << log;
    // The test's working folder lacks the renderer's files; from the scene's start on, nothing goes wrong.
    const size_t started = log.find("[Scene] Starting scene Sandbox");
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_EQ(log.find("[error]", started), std::string::npos) << log;
    EXPECT_EQ(app.find("[error]"), std::string::npos) << app;
    EXPECT_GE(probe.ReadyFrames, 249);
    EXPECT_NEAR(probe.ControlSteps, 2500 / 4, 2) << "one inference every fourth of 2500 substeps";
    EXPECT_TRUE(probe.OnItsOwnModel);
    EXPECT_TRUE(probe.ObservationRead);
    EXPECT_TRUE(probe.TargetsFollowActions);
    EXPECT_TRUE(probe.ArmKeepsItsGains);
    EXPECT_TRUE(probe.ServosMasked);
    for (size_t j = 0; j < 2; j++) {
        EXPECT_NEAR(probe.Joints[j], Defaults[j], 0.05) << j;
        // At rest the last inference saw what the arm shows now.
        EXPECT_NEAR(probe.LastAction[j], std::clamp(probe.RawNow[j], -5.0f, 5.0f), 1e-3f) << j;
    }
}

} // namespace Tovin::Testing
