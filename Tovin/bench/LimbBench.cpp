#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Tovin/MotionGraph/Nodes/LimbIK.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/MotionGraph/Nodes/SetJointRotation.h"

using namespace Tovin;
using namespace Tovin::MotionGraph;

namespace {

// An MJCF text written once to the temp folder and compiled, with its data.
class BenchModel {
public:
    BenchModel(const std::string& name, const std::string& xml)
    {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / ("tovin-bench-" + name + ".xml");
        std::ofstream(path) << xml;
        char error[1000] = "";
        Model = mj_loadXML(path.c_str(), nullptr, error, sizeof(error));
        Data = mj_makeData(Model);
    }
    ~BenchModel()
    {
        mj_deleteData(Data);
        mj_deleteModel(Model);
    }
    BenchModel(const BenchModel&) = delete;
    BenchModel& operator=(const BenchModel&) = delete;

    mjModel* Model = nullptr;
    mjData* Data = nullptr;
};

// The planar three-hinge arm (links 0.3, 0.3, 0.2 m) with position servos and a tip site.
BenchModel& Arm()
{
    static BenchModel s_Arm("arm", R"(<mujoco><compiler angle="radian"/><worldbody>
      <body name="upper"><joint name="joint0" axis="0 1 0" range="-2.5 2.5" limited="true"/>
        <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.02"/>
        <body pos="0.3 0 0"><joint name="joint1" axis="0 1 0" range="-2.5 2.5" limited="true"/>
          <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.02"/>
          <body pos="0.3 0 0"><joint name="joint2" axis="0 1 0" range="-2.5 2.5" limited="true"/>
            <geom type="capsule" fromto="0 0 0 0.2 0 0" size="0.02"/><site name="tip" pos="0.2 0 0"/>
          </body>
        </body>
      </body></worldbody><actuator>
      <position joint="joint0" kp="100"/><position joint="joint1" kp="100"/><position joint="joint2" kp="100"/>
    </actuator></mujoco>)");
    return s_Arm;
}

// A chain of 30 hinged bodies, each driven by a position servo.
BenchModel& ThirtyHinges()
{
    static BenchModel s_Chain("thirty-hinges", [] {
        std::string bodies, closing, actuators;
        for (int i = 0; i < 30; i++) {
            bodies += fmt::format(R"(<body name="b{}" pos="0 0 0.1"><joint name="j{}" axis="0 1 0"/>
<geom type="capsule" fromto="0 0 0 0 0 0.1" size="0.02"/>)", i, i);
            closing += "</body>";
            actuators += fmt::format(R"(<position joint="j{}" kp="10"/>)", i);
        }
        return "<mujoco><worldbody>" + bodies + closing + "</worldbody><actuator>" + actuators + "</actuator></mujoco>";
    }());
    return s_Chain;
}

// A limb IK node on the arm reaching for its tip site, its target pointed at by the caller.
struct ArmLimb {
    LimbIK Node{UUID(1), uint32_t(Arm().Model->nq), uint32_t(Arm().Model->nv)};
    int32_t End = Arm().Model->nbody + mj_name2id(Arm().Model, mjOBJ_SITE, "tip");

    ArmLimb()
    {
        SetRobotOrigin(glm::vec3(0.0f));
        Node.Init(Arm().Model, Arm().Data);
        Node.in_EndEffector = &End;
    }
};

// Two reachable targets in engine space (Y-up), in the arm's plane and far enough apart that each frame
// solves afresh.
const glm::vec3 Targets[2] = {{0.4f, 0.3f, 0.0f}, {0.5f, -0.2f, 0.0f}};

} // namespace

// What the solves of the subject call mj_fwdPosition for, counted by the node: that many calls alone, each
// target's share at the pose its solve ends in (the solver's passes mostly run near it, with the same contacts
// between the folded links).
static void LimbIKSolve_Baseline(benchmark::State& state)
{
    ArmLimb limb;
    struct Share {
        std::vector<double> Pose;
        uint64_t Passes = 0;
    };
    std::vector<Share> shares;
    for (const glm::vec3& target : Targets) {
        const uint64_t before = limb.Node.ForwardPasses;
        limb.Node.in_TargetPosition = &target;
        limb.Node.Process(0.02f);
        shares.push_back({limb.Node.Chain.Solution, limb.Node.ForwardPasses - before});
    }
    mjData* data = mj_makeData(Arm().Model);
    for (auto _ : state) {
        for (const Share& share : shares) {
            std::copy(share.Pose.begin(), share.Pose.end(), data->qpos);
            for (uint64_t i = 0; i < share.Passes; i++)
                mj_fwdPosition(Arm().Model, data);
        }
        benchmark::DoNotOptimize(data->site_xpos[0]);
    }
    mj_deleteData(data);
    state.SetLabel(fmt::format("{} forward passes", limb.Node.ForwardPasses));
}
BENCHMARK(LimbIKSolve_Baseline)->Name("LimbIKSolve/Baseline");

// One solve to each of the two targets per iteration: the Jacobians, SVDs, line searches and attempts around
// MuJoCo's forward passes.
static void LimbIKSolve_Subject(benchmark::State& state)
{
    ArmLimb limb;
    uint64_t solves = 0;
    for (auto _ : state) {
        for (const glm::vec3& target : Targets) {
            limb.Node.in_TargetPosition = &target;
            limb.Node.Process(0.02f);
        }
        solves += 2;
        benchmark::DoNotOptimize(limb.Node.out_JointStates.Values.data());
    }
    if (limb.Node.Solves != solves)
        state.SkipWithError("a frame did not solve");
    state.SetLabel("limit=1.5");
}
BENCHMARK(LimbIKSolve_Subject)->Name("LimbIKSolve/Subject");

namespace {

// The incoming joint states of the 30-hinge model and the body whose joint is set.
struct RotationFrame {
    JointStates In = JointStates::CreateValue(30, 30);
    int32_t Body = 15;
    float Angle = 0.4f;

    RotationFrame()
    {
        for (size_t i = 0; i < In.Values.size(); i++)
            In.Values[i] = 0.01 * double(i);
    }
};

} // namespace

// By hand: the pass-through copy, then the body's one position set and its velocity zeroed.
static void JointRotationProcess_Baseline(benchmark::State& state)
{
    RotationFrame frame;
    JointStates out = JointStates::CreateValue(30, 30);
    const int32_t joint = ThirtyHinges().Model->body_jntadr[frame.Body];
    const int32_t qpos = ThirtyHinges().Model->jnt_qposadr[joint], dof = ThirtyHinges().Model->jnt_dofadr[joint];
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.In.Values.data());
        std::copy_n(frame.In.Values.data(), 60, out.Values.data());
        out.Positions()[qpos] = double(frame.Angle);
        out.Velocities()[dof] = 0.0;
        benchmark::DoNotOptimize(out.Values.data());
    }
}
BENCHMARK(JointRotationProcess_Baseline)->Name("JointRotationProcess/Baseline");

static void JointRotationProcess_Subject(benchmark::State& state)
{
    RotationFrame frame;
    SetJointRotation node(UUID(1), 30, 30);
    node.Init(ThirtyHinges().Model, ThirtyHinges().Data);
    node.in_JointStates = &frame.In;
    node.in_Body = &frame.Body;
    node.in_TargetAngle = &frame.Angle;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.In.Values.data());
        node.Process(0.02f);
        benchmark::DoNotOptimize(node.out_JointStates.Values.data());
    }
    const int32_t joint = ThirtyHinges().Model->body_jntadr[frame.Body];
    if (node.out_JointStates.Positions()[ThirtyHinges().Model->jnt_qposadr[joint]] != double(frame.Angle))
        state.SkipWithError("the joint was not set");
    state.SetLabel("limit=1.3");
}
BENCHMARK(JointRotationProcess_Subject)->Name("JointRotationProcess/Subject");
