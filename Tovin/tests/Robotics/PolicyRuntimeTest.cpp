/*
 * Runs the policy node against a live MuJoCo simulation and checks its loading, timing, torques,
 * observations and commands. A test writes a JSON descriptor beside its ONNX model, requests it by
 * id, and lets Init, Process or, for an overlay, a physics step load it. Each simulation step then
 * gives the node its turn between the halves of the physics step, where it writes torques and, on
 * control ticks, runs the network for new joint targets. Requests, commands and the primary and
 * overlay nodes are reached through static calls, so the order of those calls matters.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Robotics/PolicyTestSupport.h"
#include "Tovin/Robotics/OnnxStatus.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::Robotics::Onnx;
using Tovin::Robotics::OnnxCheck;

namespace {

// The model run by hand: CreateCpuMemoryInfo, a tensor over the floats, Run, the output's data.
class RawSession {
public:
    // Builds the environment, the options and then the session. The options are needed only while
    // the session is created, so they are released here, while the environment must outlive the
    // session.
    explicit RawSession(const std::filesystem::path& model)
    {
        OnnxCheck(Onnx().CreateEnv(ORT_LOGGING_LEVEL_WARNING, "raw", &m_Env));
        OrtSessionOptions* options = nullptr;
        OnnxCheck(Onnx().CreateSessionOptions(&options));
        // One thread keeps the arithmetic on the calling thread, so splitting work cannot alter
        // the last bits that the test compares.
        OnnxCheck(Onnx().SetIntraOpNumThreads(options, 1));
        OnnxCheck(Onnx().CreateSession(m_Env, model.c_str(), options, &m_Session));
        Onnx().ReleaseSessionOptions(options);
    }
    ~RawSession()
    {
        // The session goes first because it still refers to the environment.
        Onnx().ReleaseSession(m_Session);
        Onnx().ReleaseEnv(m_Env);
    }
    // Runs one observation and returns the first outputs values of the action, which must be no
    // more than the model produces. The observation is taken by value because the input tensor
    // wraps its memory without copying, so the vector has to stay alive and unchanged until the
    // run is over.
    std::vector<float> Run(std::vector<float> obs, size_t outputs)
    {
        OrtMemoryInfo* memory = nullptr;
        OnnxCheck(Onnx().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
        const int64_t shape[2] = {1, int64_t(obs.size())};
        OrtValue* input = nullptr;
        // The length is in bytes: 45 floats make 180.
        OnnxCheck(Onnx().CreateTensorWithDataAsOrtValue(memory, obs.data(), obs.size() * 4, shape, 2,
                                                        ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &input));
        const char* in = "observation";
        const char* out = "action";
        // Left null, so ONNX Runtime allocates the output and this function must release it.
        OrtValue* output = nullptr;
        OnnxCheck(Onnx().Run(m_Session, nullptr, &in, &input, 1, &out, 1, &output));
        float* data = nullptr;
        OnnxCheck(Onnx().GetTensorMutableData(output, reinterpret_cast<void**>(&data)));
        // The data belongs to the output tensor, so it is copied out before the release below.
        std::vector<float> result(data, data + outputs);
        Onnx().ReleaseValue(output);
        Onnx().ReleaseValue(input);
        Onnx().ReleaseMemoryInfo(memory);
        return result;
    }

private:
    OrtEnv* m_Env = nullptr;
    OrtSession* m_Session = nullptr;
};

} // namespace

// Adds the humanoid simulation and the ONNX models to the shared policy fixture. Nodes are locals
// of the test bodies, so they are destroyed before m_Sim, whose model and data they are given.
class PolicyRuntimeTest : public PolicyTest {
protected:
    void SetUp() override
    {
        PolicyTest::SetUp();
        // The models end up beside the descriptors under Policies, which lets a descriptor name
        // one by its bare file name.
        for (const char* model : {"linear_45x12", "dyn_width", "rank1", "short_out", "nan_out", "no_input", "wide_out"})
            AddModel(model);
    }
    // The humanoid's walking policy on the linear model, its left knee at default 0.1 with scale 0.25.
    void WriteWalk(const std::string& id = "Policies/walk.json", const std::string& model = "linear_45x12.onnx",
                   const std::string& extra = "")
    {
        // The extra text goes in right before the closing brace, so it must start with a comma, as
        // in , "behavior": {...}. Without it the descriptor is not valid JSON.
        WriteAsset(id, std::string(R"({"models": {"primary": {"path": ")") + model +
                           R"("}}, "joints": {"actuated": )" + HumanoidJoints +
                           R"(, "default_pos": {"left_knee": 0.1}, "action_scales": {"left_knee": 0.25}},
                "observation": {"primary": )" + Layout45 + "}" + extra + "}");
    }
    MjModelAndData m_Sim{HumanoidXml};
};

// A load, the control timing and the targets: every inference tick sets the targets from the raw run of the
// same observation, bit for bit; the first 20 ticks hold the defaults.
TEST_F(PolicyRuntimeTest, TargetsFollowTheRawRun)
{
    WriteWalk();
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    // The request comes before Init, which loads whatever is requested at that moment.
    Node::RequestPolicy("Policies/walk.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(node->IsReady()) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("info: PolicyInferenceNode: ready. policy='Policies/walk.json' joints=12\n"));
    EXPECT_TRUE(m_Log.Contains("info: PolicyInferenceNode: policy 'Policies/walk.json' ONNX model expects 45 input "
                               "dims, descriptor observation spec produces 45 dims (joints=12)\n"));
    // With a physics step of 0.005 this makes one control tick in four steps.
    EXPECT_FLOAT_EQ(node->m_ControlPeriod, 0.02f);
    EXPECT_EQ(node->GetModel(), m_Sim.Model);

    RawSession raw(Assets() / "Policies/linear_45x12.onnx");
    // Past the 6 velocities of the free base, hinge 1 is the left knee.
    m_Sim.Data->qvel[6 + 1] = 40.0; // the left knee: actions beyond the bound
    int inferences = 0;
    // 30 control ticks of 4 steps: the first 20 settle and the other 10 run the network, which
    // gives the count of 10 checked at the end.
    for (int step = 1; step <= 4 * 30; step++) {
        // Taken before the step, because the step's second half moves the robot and the inference
        // replaces the last action. The node builds its own observation from this same state.
        const std::vector<float> obs = node->BuildObservation();
        const int before = node->m_ControlStepCount;
        m_Sim.Step();
        if (step <= 4 * 20) {
            EXPECT_EQ(node->m_ControlStepCount, 0);
            EXPECT_EQ(node->m_Targets, node->m_DefaultPositions);
            EXPECT_EQ(node->m_LastAction, std::vector<float>(12, 0.0f));
            continue;
        }
        // Steps 81 to 83 only apply torques to the targets already set; step 84 is the first with
        // an inference.
        if (step % 4 != 0) {
            EXPECT_EQ(node->m_ControlStepCount, before) << "no inference between control ticks";
            continue;
        }
        ASSERT_EQ(node->m_ControlStepCount, before + 1) << step;
        inferences++;
        const std::vector<float> actions = raw.Run(obs, 12);
        for (size_t i = 0; i < 12; i++) {
            // The bound applies to the raw action, before scaling. For the knee an action of 8
            // becomes 5, and its target 0.25 x 5 + 0.1 = 1.35.
            const float a = std::clamp(actions[i], -5.0f, 5.0f);
            // Written as scale times action plus default, since another order of operations could
            // round differently and fail the comparison of bits.
            const float expected = node->m_ActionScaleValues[i] * a + node->m_DefaultPositions[i];
            EXPECT_EQ(std::memcmp(&node->m_Targets[i], &expected, 4), 0) << step << " " << i;
        }
    }
    EXPECT_EQ(inferences, 10);
    EXPECT_EQ(node->m_DefaultPositions[1], 0.1f);
    EXPECT_EQ(node->m_ActionScaleValues[1], 0.25f);
}

// The PD law and its guards, on a ready node between control ticks.
TEST_F(PolicyRuntimeTest, TorquesFollowThePdLaw)
{
    // Only two joints get an effort limit, so the hips show the law without one.
    WriteWalk("Policies/walk.json", "linear_45x12.onnx", R"(, "pd": {"effort": {"left_knee": 5, "left_ankle": 20}})");
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    Node::RequestPolicy("Policies/walk.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(node->IsReady()) << m_Log.Text();
    // Targets are set by hand, so the torques follow from the numbers here and not from the
    // network.
    node->m_Targets.assign(12, 0.0f);
    node->m_Targets[0] = node->m_Targets[1] = 0.5f;
    node->m_Targets[2] = 5.0f;
    mjData* d = m_Sim.Data;
    // Hip and knee get the same error of 0.3 and the same speed, so what differs between them is
    // the knee's limit.
    d->qpos[7 + 0] = d->qpos[7 + 1] = 0.2;
    d->qvel[6 + 0] = d->qvel[6 + 1] = 1.0;
    // The right hip, whose torque could not be computed from this speed.
    d->qvel[6 + 3] = INFINITY;
    node->Step(d);
    EXPECT_NEAR(d->qfrc_applied[6 + 0], 8.0, 1e-5) << "30 x 0.3 - 1, no limit";
    EXPECT_EQ(d->qfrc_applied[6 + 1], 5.0) << "clamped to its effort";
    EXPECT_EQ(d->qfrc_applied[6 + 2], 20.0) << "150 over 5 x 20: reported and clamped";
    EXPECT_EQ(d->qfrc_applied[6 + 3], 0.0) << "non-finite velocity";
    // The knee's ordinary clamp is not a fault. The ankle comes before the right hip in joint
    // order, so its fault takes the single report, at dof 6 + 2 = 8.
    EXPECT_EQ(m_Log.Count("torque fault"), 1u) << "one report per load: " << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("error: PolicyInferenceNode: torque fault(extreme tau) joint='left_ankle' dof=8 "));
}

TEST_F(PolicyRuntimeTest, LoadFailuresLeaveTheNodeUnready)
{
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    // Nothing is requested yet, so the node starts idle and the loads below all go through
    // Process.
    node->Init(m_Sim.Model, m_Sim.Data);
    struct Case {
        const char* Id;
        const char* Model;
        const char* Observation; // empty: the 45-wide layout
        const char* Line;
    };
    // The first case puts base_lin_vel_base in front of the usual terms, and its 3 values turn 45
    // into 48. The second names no model at all, and the third gets as far as ONNX Runtime before
    // failing.
    const std::vector<Case> cases = {
        {"Policies/w48.json", "linear_45x12.onnx", R"(["base_lin_vel_base", "base_ang_vel_base", "projected_gravity",
            {"type": "command", "names": ["SetVx", "SetVy", "SetYawRate"]}, "joint_pos_rel", "joint_vel", "last_action"])",
         "error: PolicyInferenceNode: OBSERVATION DIMENSION MISMATCH for policy 'Policies/w48.json': ONNX model expects 45 "
         "dims but descriptor spec produces 48 dims. Policy will produce incorrect behavior!\n"},
        {"Policies/nomodel.json", "", "", "error: PolicyInferenceNode: primary ONNX model missing for policy"},
        {"Policies/noinput.json", "no_input.onnx", "", "error: PolicyInferenceNode: ONNX Runtime error: "},
    };
    for (const Case& c : cases) {
        // An empty observation text selects the common layout, so a case spells one out only where
        // the width matters.
        WriteHumanoidPolicy(c.Id, c.Model, *c.Observation ? c.Observation : Layout45);
        m_Log.Clear();
        Node::RequestPolicy(c.Id);
        // Process sees that the requested id is not the loaded one and tries to load it.
        node->Process(0.016f);
        EXPECT_FALSE(node->IsReady()) << c.Id;
        EXPECT_EQ(node->m_Session, nullptr) << c.Id << ": no session is kept under the failed id";
        // With the id cleared, the failed policy cannot later pass for one that is already loaded.
        EXPECT_TRUE(node->m_PolicyId.empty()) << c.Id;
        EXPECT_TRUE(m_Log.Contains(c.Line)) << m_Log.Text();
        EXPECT_TRUE(m_Log.Contains("warning: PolicyInferenceNode::Process() re-loading policy. requested='"));
    }
    // Models whose width is not a fixed second dimension are not checked.
    for (const char* model : {"dyn_width.onnx", "rank1.onnx"}) {
        WriteHumanoidPolicy("Policies/dyn.json", model, Layout45);
        m_Log.Clear();
        Node::RequestPolicy("Policies/dyn.json");
        node->Process(0.016f);
        EXPECT_TRUE(node->IsReady()) << model << m_Log.Text();
        // An unknown width is reported as -1 and skips the comparison with the descriptor's 45.
        EXPECT_TRUE(m_Log.Contains("ONNX model expects -1 input dims, descriptor observation spec produces 45 dims"));
        // Both models use the same id, and an id already loaded is not loaded again. Failing on
        // another policy in between unloads the first model, so the rewritten descriptor is really
        // read.
        Node::RequestPolicy("Policies/nomodel.json");
        node->Process(0.016f);
    }
    // A good policy after the failures loads afresh.
    WriteWalk();
    Node::RequestPolicy("Policies/walk.json");
    node->Process(0.016f);
    EXPECT_TRUE(node->IsReady()) << m_Log.Text();
}

TEST_F(PolicyRuntimeTest, RequestsReloadOnlyWhatChanged)
{
    // Case does not matter, but the whole text must match: "y" is no short form of "Yes", and the
    // space in " 1" is not trimmed.
    const std::vector<std::pair<const char*, bool>> flags = {
        {"1", true}, {"true", true}, {"Yes", true}, {"ON", true}, {"0", false}, {"y", false}, {" 1", false}, {"", false}};
    for (const auto& [text, on] : flags)
        EXPECT_EQ(Node::ParseBoolFlag(text), on) << text;
    // Null is what getenv returns for a variable that is not set.
    EXPECT_FALSE(Node::ParseBoolFlag(nullptr));

    WriteWalk();
    // The CUDA provider is asked for and missing: the session runs on the CPU, and the engine says nothing.
    setenv("TV_POLICY_USE_CUDA", "Yes", 1);
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    Node::RequestPolicy("Policies/walk.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    // Cleared once Init has loaded the policy, so later loads and tests in this process do not ask
    // for CUDA.
    unsetenv("TV_POLICY_USE_CUDA");
    ASSERT_TRUE(node->IsReady()) << m_Log.Text();
    EXPECT_FALSE(m_Log.Contains("error:")) << m_Log.Text();

    // A successful load writes this line, so its count serves as a counter of loads.
    const size_t loads = m_Log.Count("ONNX model expects");
    Node::RequestPolicy("Policies/walk.json");
    node->Process(0.016f);
    EXPECT_TRUE(node->IsReady());
    EXPECT_EQ(m_Log.Count("ONNX model expects"), loads) << "the same id is not loaded again";

    // An empty request leaves the node unready with nothing to load; the next load attempt unloads it.
    Node::RequestPolicy("");
    node->Process(0.016f);
    EXPECT_FALSE(node->IsReady());
    EXPECT_FALSE(node->EnsurePolicyLoaded());
    EXPECT_FALSE(node->ControlsJoints());
    EXPECT_EQ(node->m_Session, nullptr);
    // An unmistakable base x: if Process still published joint states, this 3.0 would appear in
    // the output.
    m_Sim.Data->qpos[0] = 3.0;
    node->Process(0.016f);
    EXPECT_NE(node->out_JointStates.Positions()[0], 3.0) << "idle without a request";

    // A second node's Init makes it the primary; destroying a primary takes the overlay with it.
    Node::RequestPolicy("Policies/walk.json");
    std::unique_ptr<Node> second = MakeNode(m_Sim);
    second->Init(m_Sim.Model, m_Sim.Data);
    EXPECT_EQ(Node::GetPrimaryNode(), second.get());
    Node::RequestOverlayPolicy("Policies/walk.json");
    ASSERT_NE(Node::GetOverlayNode(), nullptr);
    second.reset();
    // The first node is still alive but is not promoted in its place.
    EXPECT_EQ(Node::GetPrimaryNode(), nullptr);
    EXPECT_EQ(Node::GetOverlayNode(), nullptr);
}

// Observation frames on the humanoid, and the world at rest for a model without a floating base.
TEST_F(PolicyRuntimeTest, ObservationsUseTheBaseFrame)
{
    WriteWalk("Policies/walk.json", "linear_45x12.onnx", R"(, "behavior": {"settle_control_ticks": 0})");
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    Node::RequestPolicy("Policies/walk.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(node->IsReady());
    // The loaded terms are swapped for three whose values can be worked out by hand, 3 + 3 + 1 = 7
    // floats. The model's width no longer matters, as no inference follows.
    node->m_ObservationTerms.clear();
    for (auto type : {MotionGraph::ObservationTermType::BaseLinVelBase, MotionGraph::ObservationTermType::ProjectedGravity,
                      MotionGraph::ObservationTermType::BasePosZ})
        node->m_ObservationTerms.push_back({type, {}, 0.0f});
    double* q = m_Sim.Data->qpos;
    // The quaternion sits in qpos[3] to qpos[6] with w first and holds half the angle, so 90
    // degrees of yaw uses the cosine and sine of 45.
    q[3] = std::cos(M_PI / 4);
    q[6] = std::sin(M_PI / 4); // yawed 90 degrees
    m_Sim.Data->qvel[0] = 1.0;
    const std::vector<float> obs = node->BuildObservation();
    ASSERT_EQ(obs.size(), 7u);
    EXPECT_NEAR(obs[0], 0.0f, 1e-6f);
    // The robot moves along world x while facing world y, so in its own frame it moves toward -y.
    // Skipping the rotation would give 1 in obs[0] instead.
    EXPECT_NEAR(obs[1], -1.0f, 1e-6f);
    // Yaw does not tilt the base, so gravity still points straight down its z axis.
    EXPECT_NEAR(obs[5], -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(obs[6], float(q[2]));
    // The reported yaw is a quarter turn ahead of the heading: 90 degrees reads as pi, and the
    // unrotated arm below as pi/2.
    EXPECT_NEAR(Node::GetCommandFloat("BaseYaw"), 3.1415927f, 1e-6f);

    // The arm has nq = 2: its base terms describe the world at rest and nothing reads past qpos.
    MjModelAndData arm(TwoLinkArmXml);
    WriteAsset("Policies/arm.json", R"({"models": {"primary": {"path": "dyn_width.onnx"}},
        "joints": {"actuated": ["shoulder", "elbow"], "default_pos": {"shoulder": 0.3}},
        "observation": {"primary": ["base_lin_vel_base", "projected_gravity", "base_pos_z", "joint_pos_rel"]}})");
    // The arm's descriptor uses the model of open width, so its 3 + 3 + 1 + 2 = 9 values pass the
    // load.
    Node::RequestPolicy("Policies/arm.json");
    Node armNode(UUID(9), 2, 2);
    armNode.Init(arm.Model, arm.Data);
    ASSERT_TRUE(armNode.IsReady()) << m_Log.Text();
    // The joints stood at 0, so the load put them at their defaults.
    EXPECT_EQ(armNode.BuildObservation(), (std::vector<float>{0, 0, 0, 0, 0, -1, 0, 0, 0}));
    // The default is stored as a float and then widened, so it equals double(0.3f) and not the
    // double 0.3.
    EXPECT_EQ(arm.Data->qpos[0], double(0.3f));
    EXPECT_EQ(Node::GetCommandFloat("BaseX"), 0.0f);
    // The zero is negative, which the equality above cannot tell, since -0 equals 0.
    EXPECT_TRUE(std::signbit(Node::GetCommandFloat("BaseX")));
    EXPECT_EQ(Node::GetCommandFloat("BaseZ"), 0.0f);
    EXPECT_EQ(Node::GetCommandFloat("BaseYaw"), 1.5707964f);
}

TEST_F(PolicyRuntimeTest, BadOutputsAreGuarded)
{
    // Without settling, the fourth physics step after a load already runs the network.
    const std::string noSettle = R"(, "behavior": {"settle_control_ticks": 0})";
    WriteWalk("Policies/nan.json", "nan_out.onnx", noSettle);
    WriteWalk("Policies/short.json", "short_out.onnx", noSettle);
    WriteWalk("Policies/wide.json", "wide_out.onnx", noSettle);
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    Node::RequestPolicy("Policies/nan.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(node->IsReady());
    // Eight steps make two control ticks, hence two reports: unlike the torque fault, this one
    // repeats.
    for (int step = 0; step < 8; step++)
        m_Sim.Step();
    EXPECT_EQ(m_Log.Count("error: PolicyInferenceNode: non-finite action at index 3 (setting to 0)\n"), 2u);
    // The bad action counts as 0, which leaves the joint's default as its target.
    EXPECT_EQ(node->m_Targets[3], node->m_DefaultPositions[3]);

    Node::RequestPolicy("Policies/wide.json");
    node->Process(0.016f);
    for (int step = 0; step < 4; step++)
        m_Sim.Step();
    // The count starts afresh with the load, so the ticks of the previous policy are not in it.
    EXPECT_EQ(node->m_ControlStepCount, 1) << "14 actions: the first 12 are used";

    Node::RequestPolicy("Policies/short.json");
    node->Process(0.016f);
    for (int step = 0; step < 4; step++)
        m_Sim.Step();
    EXPECT_TRUE(m_Log.Contains("error: PolicyInferenceNode: output size mismatch. expected >= 12, got 10.\n"));
    // Ten actions cannot cover 12 joints, so the node stops being ready instead of driving some of
    // them.
    EXPECT_FALSE(node->IsReady());
}

TEST_F(PolicyRuntimeTest, LoadsApplyTheDebugHeadingAndTheOverlayKeepsThePose)
{
    WriteWalk();
    // Sent before a node exists, so the value waits and is in place when Init loads the policy.
    Node::SendCommandFloat("DebugYawOffset", 90.0f);
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    Node::RequestPolicy("Policies/walk.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(node->IsReady());
    // The keyframe faces straight ahead, so the quaternion holds the 90 degree offset alone.
    EXPECT_NEAR(m_Sim.Data->qpos[3], std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(m_Sim.Data->qpos[6], std::sin(M_PI / 4), 1e-9);
    EXPECT_TRUE(m_Log.Contains("warning: PolicyInferenceNode: DEBUG rotated base heading by 90.0 deg\n"));

    // The overlay loads at the next physics step from the pose the robot holds, without settling.
    WriteAsset("Policies/arms.json", R"({"models": {"primary": {"path": "dyn_width.onnx"}},
        "joints": {"actuated": ["left_elbow", "right_elbow"]}, "observation": {"primary": ["joint_pos_rel"]}})");
    // The left elbow is place 8 in the joint list, and its 0.4 differs from the default of 0, so a
    // load that reset the pose would show.
    m_Sim.Data->qpos[7 + 8] = 0.4;
    Node::RequestOverlayPolicy("Policies/arms.json");
    EXPECT_TRUE(m_Log.Contains("info: PolicyInferenceNode: overlay policy 'Policies/arms.json' requested.\n"));
    // The pointer is only borrowed: clearing the overlay request below takes the node away, and it
    // must not be used after that.
    Node* overlay = Node::GetOverlayNode();
    ASSERT_NE(overlay, nullptr);
    // All 19 positions are copied, as the load must leave the whole robot untouched, not just the
    // two elbows.
    const std::vector<double> pose(m_Sim.Data->qpos, m_Sim.Data->qpos + m_Sim.Model->nq);
    // The overload with the model lets the overlay load here, inside the physics step, instead of
    // in Init or Process.
    overlay->Step(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(overlay->IsReady()) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("info: PolicyInferenceNode: overlay ready. policy='Policies/arms.json' joints=2\n"));
    EXPECT_EQ(std::vector<double>(m_Sim.Data->qpos, m_Sim.Data->qpos + m_Sim.Model->nq), pose);
    // Targets start from the measured joints, so taking over causes no jump. A primary would move
    // the joints to its defaults instead.
    EXPECT_EQ(overlay->m_Targets, (std::vector<float>{0.4f, 0.0f}));
    EXPECT_EQ(overlay->m_SettleTicksLeft, 0);
    Node::RequestOverlayPolicy("");
    EXPECT_TRUE(m_Log.Contains("info: PolicyInferenceNode: clearing overlay policy.\n"));
    EXPECT_EQ(Node::GetOverlayNode(), nullptr);
}

TEST_F(PolicyRuntimeTest, CommandsReachTheirNodes)
{
    // Before any node: floats and bools wait, other kinds are lost.
    Node::SendCommandFloat("SetVx", 1.0f);
    Node::SendCommandInt("Gait", 3);
    EXPECT_EQ(Node::GetCommandFloat("BaseYaw"), 0.0f) << "no node";
    Node::RequestOverlayPolicy("Policies/arms.json");
    EXPECT_TRUE(m_Log.Contains("warning: PolicyInferenceNode: overlay requested but no active primary; deferring.\n"));

    WriteWalk("Policies/walk.json", "linear_45x12.onnx", R"(, "aliases": {"vx": "SetVx"})");
    std::unique_ptr<Node> node = MakeNode(m_Sim);
    Node::RequestPolicy("Policies/walk.json");
    node->Init(m_Sim.Model, m_Sim.Data);
    EXPECT_EQ(node->m_FloatCommands.at("SetVx"), 1.0f);
    // The integer sent before the node existed was dropped, so the read gives 0.
    EXPECT_EQ(Node::GetCommandInt("Gait"), 0);
    // The alias resolves on both sides: the value is stored under SetVx, and reading vx finds it
    // there.
    Node::SendCommandFloat("vx", 1.5f);
    EXPECT_EQ(node->m_FloatCommands.at("SetVx"), 1.5f);
    EXPECT_EQ(Node::GetCommandFloat("vx"), 1.5f);
    std::unique_ptr<Node> later = MakeNode(m_Sim);
    // The new primary gets the 1.0 that was waiting, not the 1.5 sent later to the first node.
    later->Init(m_Sim.Model, m_Sim.Data);
    EXPECT_EQ(later->m_FloatCommands.at("SetVx"), 1.0f) << "the pending value reaches every later primary";

    Node::SendCommandFloat("SetVx", 3.5f);
    Node::SendCommandFloat("SetYawRate", -4.0f);
    // Process brings the commands into range, 3.5 down to 2.0 and -4.0 up to -1.0. It also gives
    // SetVy an entry of 0, though nothing was sent for it.
    later->Process(0.016f);
    EXPECT_EQ(Node::GetCommandFloat("SetVx"), 2.0f);
    EXPECT_EQ(Node::GetCommandFloat("SetYawRate"), -1.0f);
    EXPECT_EQ(later->m_FloatCommands.at("SetVy"), 0.0f);
    Node::SendCommandBool("IsActive", false);
    // Reading IsActive still gives true, so the sent false does not override it.
    EXPECT_TRUE(Node::GetCommandBool("IsActive"));
    EXPECT_EQ(Node::GetCommandString("PolicyId"), "Policies/walk.json");

    // With the target naming the overlay's loaded policy, sends go to the overlay; reads stay on the primary.
    Node::RequestOverlayPolicy("Policies/walk.json");
    Node* overlay = Node::GetOverlayNode();
    // The overlay loads in this step, and the target below can match it only once its policy is
    // loaded.
    overlay->Step(m_Sim.Model, m_Sim.Data);
    ASSERT_TRUE(overlay->IsReady()) << m_Log.Text();
    Node::SetCommandTarget("Policies/walk.json");
    Node::SendCommandVector3("Goal", {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(overlay->m_Vector3Commands.at("Goal"), (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    // The primary has no Goal, so the read gives zeros instead of the overlay's value.
    EXPECT_EQ(Node::GetCommandVector3("Goal"), (std::array<float, 3>{}));
    EXPECT_EQ(overlay->GetFloat("SetVx", 9.0f), 2.0f) << "the overlay falls back on the primary's value";
}
