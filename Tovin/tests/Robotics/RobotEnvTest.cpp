#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Robotics/RobotFixtures.h"
#include "Tovin/Robotics/RobotAgent.h"
#include "Tovin/Robotics/RobotEnv.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::Robotics::RobotAgent;
using Tovin::Robotics::RobotEnv;
using Tovin::Robotics::RobotManager;

namespace {

// Agent c of the free arms: the root, shoulder and elbow of arm c, with the arm's actuators.
void HandArm(RobotAgent& agent, int arm)
{
    if (arm == 0)
        agent.SetJointHandles(0, -1, -1, {0, 1}, {7, 8}, {6, 7}, {});
    else
        agent.SetJointHandles(3, -1, -1, {2, 3}, {16, 17}, {14, 15}, {});
}

// The reset inputs of n agents at rest at the origin with the identity rotation, two joint values each.
struct ResetArrays {
    explicit ResetArrays(size_t n)
        : Positions(n, glm::vec3(0.0f)), Rotations(n, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), Linear(n, glm::vec3(0.0f)),
          Angular(n, glm::vec3(0.0f)), JointPositions(2 * n, 0.5f), JointVelocities(2 * n, 0.25f), Counts(n, 2)
    {
        for (size_t c = 0; c < n; c++)
            Offsets.push_back(int32_t(2 * c));
    }
    RobotEnv::ResetInputs Inputs(int32_t count, const std::vector<int32_t>& indices = {}) const
    {
        return {Positions, Rotations, Linear, Angular, JointPositions, JointVelocities, Counts, Offsets, count, indices};
    }
    std::vector<glm::vec3> Positions;
    std::vector<glm::quat> Rotations;
    std::vector<glm::vec3> Linear, Angular;
    std::vector<float> JointPositions, JointVelocities;
    std::vector<int32_t> Counts, Offsets;
};

} // namespace

TEST_F(RobotSceneTest, RobotEnvApplyControlsClampsOnlyLimitedControls)
{
    Ref<CountingMujocoInstance> arm = Build(LimitedArmXml);
    mjData* d = arm->GetData();
    struct Case {
        std::vector<int32_t> Ids;
        std::vector<float> Values;
        std::vector<double> Ctrl; // the three controls after, from 0.25 each
    };
    const Case cases[] = {
        {{0, 7}, {1.5f}, {1.5, 0.25, 0.25}},                // one value: only actuator 0
        {{0, 2}, {5.0f, 5.0f}, {3.0, 0.25, 5.0}},           // limited servo clamped; the unlimited motor as given
        {{1}, {-4.0f}, {0.25, -3.0, 0.25}},                 // lower bound
        {{-1, 3, 1}, {9.0f, 9.0f, 2.0f}, {0.25, 2.0, 0.25}}, // -1 and nu skipped
    };
    for (const Case& c : cases) {
        std::fill_n(d->ctrl, 3, 0.25);
        RobotEnv::ApplyControls(arm.Raw(), c.Ids.data(), int32_t(c.Ids.size()), c.Values.data(), int32_t(c.Values.size()));
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(d->ctrl[i], c.Ctrl[size_t(i)]) << "ids " << c.Ids.size() << " actuator " << i;
    }
    EXPECT_EQ(m_Log.Text(), "") << "bad ids are skipped silently";
    EXPECT_EQ(arm->Forwards, 0) << "no forward pass";

    const int32_t id = 0;
    const float value = 1.0f;
    RobotEnv::ApplyControls(arm.Raw(), &id, 0, &value, 1);
    RobotEnv::ApplyControls(arm.Raw(), &id, 1, nullptr, 1);
    RobotEnv::ApplyControls(nullptr, &id, 1, &value, 1);
    EXPECT_EQ(m_Log.Count("RobotEnv::ApplyControls: Invalid parameters provided."), 3u);
    Ref<MujocoSceneInstance> empty = Ref<MujocoSceneInstance>::Create();
    RobotEnv::ApplyControls(empty.Raw(), &id, 1, &value, 1);
    EXPECT_TRUE(m_Log.Contains("RobotEnv::ApplyControls: MuJoCo data or model is null."));
    EXPECT_EQ(d->ctrl[0], 0.25);
}

// Each agent's free joint is out of range, so every reset of agent c leaves its own line.
TEST_F(RobotSceneTest, RobotEnvResetChoosesAgents)
{
    Ref<CountingMujocoInstance> arms = Build(FreeArmsXml());
    RobotManager manager(3);
    for (int c = 0; c < 3; c++)
        manager.m_Agents[size_t(c)]->m_FreeJointId = 100 + c;
    manager.Setup();
    const ResetArrays arrays(5);
    struct Case {
        int32_t Count;
        std::vector<int32_t> Indices;
        std::vector<size_t> Resets; // per agent
    };
    const Case cases[] = {
        {3, {2, -1, 2}, {0, 0, 2}}, {5, {}, {1, 1, 1}}, {2, {1, 5, -1}, {0, 1, 0}}, {0, {}, {0, 0, 0}}};
    for (const Case& c : cases) {
        m_Log.Clear();
        RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(c.Count, c.Indices));
        for (int a = 0; a < 3; a++)
            EXPECT_EQ(m_Log.Count(fmt::format("Invalid free joint ID {} (njnt=6)", 100 + a)), c.Resets[size_t(a)])
                << "count " << c.Count << " agent " << a;
        EXPECT_EQ(m_Log.Count("RobotEnv::"), c.Resets[0] + c.Resets[1] + c.Resets[2]) << "skips are silent";
    }
    // The passes after the agents run once per reset, also when every agent failed or none was chosen.
    EXPECT_EQ(arms->Forwards, 4);
    EXPECT_EQ(arms->Syncs, 4);
}

TEST_F(RobotSceneTest, RobotEnvResetTurnsTheBaseIntoMujocoFrame)
{
    Ref<CountingMujocoInstance> arms = Build(FreeArmsXml());
    arms->RootOffset = {10.0f, 20.0f, 30.0f};
    RobotManager manager(1);
    HandArm(*manager.m_Agents[0], 0);
    manager.Setup();
    const double* qpos = arms->GetData()->qpos;
    const double* qvel = arms->GetData()->qvel;
    struct Case {
        glm::quat Rotation; // w, x, y, z
        double Base[4];     // the base quaternion as w, x, y, z
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 0.0f}, {0.5, 0.5, 0.5, 0.5}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.5, 0.5, 0.5, 0.5}},  // no length: the identity
        {{-2.0f, 0.0f, 0.0f, 0.0f}, {0.5, 0.5, 0.5, 0.5}}, // negative w flipped, any length
        {{float(h), 0.0f, float(h), 0.0f}, {0.0, 0.0, h, h}}, // +90 degrees about the engine's Y first
    };
    for (const Case& c : cases) {
        ResetArrays arrays(1);
        arrays.Positions[0] = arms->RootOffset;
        arrays.Rotations[0] = c.Rotation;
        RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(1));
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(qpos[k], 0.0, 1e-6);
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(qpos[3 + k], c.Base[k], 1e-6) << "w " << c.Rotation.w << " component " << k;
    }

    // Position and velocities: engine +Y is MuJoCo +Z; the angular velocity is taken into the base frame.
    ResetArrays arrays(1);
    arrays.Positions[0] = arms->RootOffset + glm::vec3(1.0f, 2.0f, 3.0f);
    arrays.Linear[0] = {0.0f, 1.0f, 0.0f};
    arrays.Angular[0] = {0.0f, 1.0f, 0.0f};
    RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(1));
    const double expected[] = {1.0, -3.0, 2.0};
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(qpos[k], expected[k], 1e-5);
    const double velocities[] = {0.0, 0.0, 1.0, 0.0, 1.0, 0.0};
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(qvel[k], velocities[k], 1e-6) << k;
    EXPECT_EQ(m_Log.Text(), "");
}

TEST_F(RobotSceneTest, RobotEnvResetChecksTheFreeJoint)
{
    Ref<CountingMujocoInstance> arms = Build(FreeArmsXml());
    mjModel* m = arms->GetModel();
    RobotManager manager(1);
    RobotAgent& agent = *manager.m_Agents[0];
    manager.Setup();
    struct Case {
        int32_t Joint;
        std::optional<int> Qpos, Dof; // overrides of the joint's addresses
        const char* Line;             // empty: accepted, the base written
    };
    const Case cases[] = {
        {-1, {}, {}, "Invalid free joint ID -1 (njnt=6)"},
        {6, {}, {}, "Invalid free joint ID 6 (njnt=6)"},
        {3, 11, {}, ""},
        {3, 12, {}, "Invalid free joint qpos address 12 (nq=18)"},
        {3, {}, 10, ""},
        {3, {}, 11, "Invalid free joint dof address 11 (nv=16)"},
    };
    const int savedQpos = m->jnt_qposadr[3], savedDof = m->jnt_dofadr[3];
    for (const Case& c : cases) {
        m_Log.Clear();
        agent.SetJointHandles(c.Joint, -1, -1, {}, {}, {}, {});
        m->jnt_qposadr[3] = c.Qpos.value_or(savedQpos);
        m->jnt_dofadr[3] = c.Dof.value_or(savedDof);
        const int a = m->jnt_qposadr[3];
        arms->GetData()->qpos[a + 3] = 7.0;
        RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, ResetArrays(1).Inputs(1));
        if (*c.Line) {
            EXPECT_TRUE(m_Log.Contains(c.Line)) << m_Log.Text();
        } else {
            // The moved addresses make the forward pass complain about the model, not the reset.
            EXPECT_EQ(m_Log.Count("RobotEnv::"), 0u) << m_Log.Text();
            EXPECT_NEAR(arms->GetData()->qpos[a + 3], 0.5, 1e-6) << "base written at qpos address " << a;
        }
    }
    m->jnt_qposadr[3] = savedQpos;
    m->jnt_dofadr[3] = savedDof;
}

TEST_F(RobotSceneTest, RobotEnvResetWritesJointsAndTheirActuators)
{
    Ref<CountingMujocoInstance> arms = Build(FreeArmsXml());
    mjData* d = arms->GetData();
    RobotManager manager(3);
    HandArm(*manager.m_Agents[0], 0);
    HandArm(*manager.m_Agents[1], 1);
    manager.Setup();
    manager.GetRegistry()->Register(2, nullptr);
    ResetArrays arrays(3);
    arrays.JointPositions = {0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 0.0f};
    arrays.JointVelocities = {1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 0.0f};
    RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(3));
    EXPECT_FLOAT_EQ(float(d->qpos[7]), 0.1f);
    EXPECT_FLOAT_EQ(float(d->qpos[17]), 0.4f);
    EXPECT_FLOAT_EQ(float(d->qvel[15]), 4.0f);
    EXPECT_FLOAT_EQ(float(d->ctrl[1]), 0.2f) << "the joint's actuator targets the position";
    EXPECT_FLOAT_EQ(float(d->ctrl[3]), 0.4f);
    EXPECT_FLOAT_EQ(float(d->act[0]), 0.4f) << "the integrator's activation follows its control";
    EXPECT_EQ(m_Log.Text(), "error: RobotEnv::ResetAgent: Invalid agent index 2\n");

    // A bad address skips its joint; a dof list shorter than the qpos list ends the loop there; an
    // actuator id out of range is skipped silently.
    m_Log.Clear();
    manager.m_Agents[0]->SetJointHandles(0, -1, -1, {1, 9}, {18, 8, 7}, {6, 7}, {});
    arrays.JointPositions = {0.6f, 0.7f, 0.8f, 0.0f, 0.0f, 0.0f};
    arrays.Counts = {3, 0, 0};
    arrays.Offsets = {0, 0, 0};
    d->qpos[7] = 0.0;
    RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(1));
    EXPECT_EQ(m_Log.Text(), "error: RobotEnv::ResetAgent: Invalid qpos address 18 for joint 0 (nq=18)\n");
    EXPECT_FLOAT_EQ(float(d->qpos[8]), 0.7f);
    EXPECT_FLOAT_EQ(float(d->ctrl[1]), 0.2f) << "joint 1's actuator 9 does not exist";
    EXPECT_EQ(d->qpos[7], 0.0) << "joint 2 has no dof address";
}

TEST_F(RobotSceneTest, RobotEnvResetRefusesWhatThePerAgentArraysDoNotHold)
{
    Ref<CountingMujocoInstance> arms = Build(FreeArmsXml());
    mjData* d = arms->GetData();
    RobotManager manager(3);
    HandArm(*manager.m_Agents[0], 0);
    HandArm(*manager.m_Agents[1], 1);
    HandArm(*manager.m_Agents[2], 1);
    manager.Setup();

    // Agent 1 asks for values 4..7 of six; agent 0 is still reset.
    ResetArrays arrays(2);
    arrays.JointPositions = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    arrays.JointVelocities.assign(6, 0.0f);
    arrays.Counts = {2, 4};
    arrays.Offsets = {0, 4};
    d->qpos[16] = 9.0;
    RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(2));
    EXPECT_TRUE(m_Log.Contains("RobotEnv::Reset: agent 1 needs values 4..7 but the joint arrays hold 6"));
    EXPECT_FLOAT_EQ(float(d->qpos[8]), 0.2f);
    EXPECT_EQ(d->qpos[16], 9.0);

    m_Log.Clear();
    arrays.Offsets = {0, -1};
    RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(2));
    EXPECT_TRUE(m_Log.Contains("RobotEnv::Reset: agent 1 needs values -1..2 but the joint arrays hold 6"));

    // Three agents counted over arrays of two: agent 2 is refused, 0 and 1 are reset.
    m_Log.Clear();
    arrays.Offsets = {0, 2};
    arrays.Counts = {2, 2};
    RobotEnv::Reset(manager.GetRegistry(), arms.Raw(), nullptr, arrays.Inputs(3));
    EXPECT_EQ(m_Log.Text(), "error: RobotEnv::Reset: the per-agent arrays hold 2 agents, count is 3\n");
    EXPECT_FLOAT_EQ(float(d->qpos[16]), 0.3f);
    EXPECT_EQ(arms->Forwards, 3);
}
