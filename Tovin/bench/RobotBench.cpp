// Script-driven robots against the work they stand for: a batch policy run against a raw ONNX Runtime run
// on the same two tensors, controls onto 30 actuators against a hand-written clamp loop, and a reset of 64
// agents of 12 joints against writing the same entries by hand plus one forward pass.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Robotics/RawOnnxRun.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyNetwork.h"
#include "Tovin/Robotics/RobotAgent.h"
#include "Tovin/Robotics/RobotEnv.h"

using namespace Tovin;
using Tovin::Robotics::RobotEnv;

namespace {

// Rows in one inference run. At 45 inputs and 12 outputs a row, the two tensors hold 11,520 and
// 3,072 floats.
constexpr int Batch = 256;
constexpr int Actuators = 30;
constexpr int Agents = 64;
constexpr int Joints = 12;

std::string BatchModel() { return (std::filesystem::path(TV_BENCH_MODEL_DIR) / "batch_linear.onnx").string(); }

std::vector<float> BatchObservations()
{
    std::vector<float> obs(size_t(Batch) * 45);
    for (size_t k = 0; k < obs.size(); k++)
        obs[k] = float(int(k % 9) - 4) * 0.25f;
    return obs;
}

void RobotBatchInference_Subject(benchmark::State& state)
{
    if (!Robotics::PolicyNetwork::Load("bench", BatchModel(), 45, 12)) {
        state.SkipWithError("the model did not load");
        return;
    }
    // Load and IsLoaded are tied by the name "bench". The pointer is dereferenced only because
    // Load has just returned true.
    Robotics::PolicyNetwork& network = *Robotics::PolicyNetwork::IsLoaded("bench");
    const std::vector<float> obs = BatchObservations();
    std::vector<float> act(size_t(Batch) * 12);
    for (auto _ : state) {
        network.BatchInference(obs.data(), act.data(), Batch);
        benchmark::DoNotOptimize(act[0]);
    }
    state.SetLabel("limit=1.05");
}

// The session the network makes, run by hand over two tensors made once.
void RobotBatchInference_Baseline(benchmark::State& state)
{
    std::vector<float> obs = BatchObservations();
    std::vector<float> act(size_t(Batch) * 12);
    // Both vectors are declared before the run object and so outlive it, and neither is resized
    // while it is in use.
    Testing::RawOnnxRun raw(BatchModel(), "obs", "act", obs, act, Batch, true);
    for (auto _ : state) {
        raw.Run();
        benchmark::DoNotOptimize(act[0]);
    }
}

// A scene instance of MJCF text written to the temp folder, under its own asset manager.
class BenchInstance {
public:
    explicit BenchInstance(const std::string& name, const std::string& xml)
    {
        // Has to come first: the asset below is added through the static AssetManager, which is
        // given no manager of its own. The member already exists here, since default initialisers
        // run before the constructor body.
        Project::SetActiveAssetManager(m_Manager);
        const std::filesystem::path path = std::filesystem::temp_directory_path() / ("tovin-bench-" + name + ".xml");
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before the asset is made from its path. A second instance of the same name
        // overwrites the file.
        std::ofstream(path) << xml;
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
        Instance = Ref<MujocoSceneInstance>::Create(asset, nullptr, glm::mat4(1.0f));
    }
    ~BenchInstance()
    {
        // Dropped by hand while its asset manager is still active. Left to the members' own
        // destruction it would go last, since m_Manager is declared after it and is therefore
        // destroyed before it.
        Instance = nullptr;
        Project::SetActiveAssetManager(nullptr);
        m_Manager->Shutdown();
    }
    Ref<MujocoSceneInstance> Instance;

private:
    Ref<RuntimeAssetManager> m_Manager = Ref<RuntimeAssetManager>::Create();
};

// A chain of 30 hinges, each with a position servo, every other one's control limited.
std::string ServoChainXml()
{
    std::string bodies, closing, servos;
    for (int i = 0; i < Actuators; i++) {
        // Each pass leaves its body open, so the next one nests inside it, and the end tags
        // gathered in closing shut all 30 at once. The 0.2 offset equals the capsule's length,
        // which puts each hinge at the tip of the link before.
        bodies += fmt::format(R"(<body pos="0 0 0.2"><joint name="j{}" type="hinge" axis="0 1 0"/>
<geom type="capsule" fromto="0 0 0 0 0 0.2" size="0.02"/>)", i);
        closing += "</body>";
        // Odd hinges get the range -1 to 1 and even ones none, so both branches of the clamp are
        // taken 15 times a pass.
        servos += fmt::format(R"(<position joint="j{}" kp="10" {}/>)", i,
                              i % 2 ? R"(ctrllimited="true" ctrlrange="-1 1")" : "");
    }
    return "<mujoco><worldbody>" + bodies + closing + "</worldbody><actuator>" + servos + "</actuator></mujoco>";
}

struct Controls {
    Controls()
    {
        // The ids follow the order in which the servos stand in the XML. The values cycle through
        // -2, -1, 0, 1, 2, so some limited actuators are really clipped: i = 5 asks for -2 and
        // ends at -1, while i = 1 asks for -1 and keeps it.
        for (int i = 0; i < Actuators; i++) {
            Ids.push_back(i);
            Values.push_back(float(i % 5) - 2.0f);
        }
    }
    BenchInstance Chain{"servo-chain", ServoChainXml()};
    std::vector<int32_t> Ids;
    std::vector<float> Values;
};

void RobotApplyControls_Subject(benchmark::State& state)
{
    Controls controls;
    for (auto _ : state) {
        RobotEnv::ApplyControls(controls.Chain.Instance.Raw(), controls.Ids.data(), Actuators, controls.Values.data(),
                                Actuators);
        benchmark::DoNotOptimize(controls.Chain.Instance->GetData()->ctrl[0]);
    }
    state.SetLabel("limit=1.3");
}

void RobotApplyControls_Baseline(benchmark::State& state)
{
    Controls controls;
    // Both pointers belong to the scene instance and hold only as long as controls does.
    const mjModel* m = controls.Chain.Instance->GetModel();
    mjData* d = controls.Chain.Instance->GetData();
    for (auto _ : state) {
        for (int i = 0; i < Actuators; i++) {
            const int id = controls.Ids[size_t(i)];
            // Widened to double to match MuJoCo's default number type, as std::clamp needs all its
            // arguments to be of one type.
            const double value = controls.Values[size_t(i)];
            d->ctrl[id] = m->actuator_ctrllimited[id]
                              ? std::clamp(value, m->actuator_ctrlrange[2 * id], m->actuator_ctrlrange[2 * id + 1])
                              : value;
        }
        benchmark::DoNotOptimize(d->ctrl[0]);
    }
}

// 64 free robots of 12 hinged links in a row, each hinge with a position servo; a box on each base is the
// only geom (the links carry inertias), which keeps the model's scratch memory small.
std::string RobotsXml()
{
    std::string robots, servos;
    for (int r = 0; r < Agents; r++) {
        std::string links, closing;
        for (int j = 0; j < Joints; j++) {
            // Joint names must be unique within a model, so they carry both indices: joint 5 of
            // robot 2 is r2j5. The servo below finds its joint by that name.
            links += fmt::format(R"(<body pos="0.1 0 0"><joint name="r{}j{}" type="hinge" axis="0 1 0"/>
<inertial pos="0.05 0 0" mass="0.1" diaginertia="0.001 0.001 0.001"/>)", r, j);
            closing += "</body>";
            servos += fmt::format(R"(<position joint="r{}j{}" kp="10"/>)", r, j);
        }
        // Robots stand 2 apart along x while the last link starts 1.2 from its base, so neighbours
        // do not reach each other in the initial pose.
        robots += fmt::format(R"(<body pos="{} 0 1"><freejoint/><geom type="box" size="0.05 0.05 0.05"/>{}{}</body>)",
                              2 * r, links, closing);
    }
    return R"(<mujoco><option gravity="0 0 0"/><worldbody>)" + robots + "</worldbody><actuator>" + servos +
           "</actuator></mujoco>";
}

// The agents, registered, and the reset inputs of all of them.
struct Robots {
    Robots()
    {
        const mjModel* m = Fleet.Instance->GetModel();
        for (int r = 0; r < Agents; r++) {
            // A robot takes 13 joint ids, its free joint and then its 12 hinges: robot 2 has root
            // 26 and hinges 27 to 38. The free joint has no servo, so actuators count in twelves
            // instead, 24 to 35 for the same robot.
            const int root = r * (Joints + 1);
            std::vector<int32_t> actuators, qpos, dofs;
            for (int j = 0; j < Joints; j++) {
                actuators.push_back(r * Joints + j);
                // Addresses are looked up because joint ids do not map onto them directly: a free
                // joint fills 7 qpos entries but 6 dofs. The first hinge of robot 1 is joint 14,
                // at qpos 26 and dof 24.
                qpos.push_back(m->jnt_qposadr[root + 1 + j]);
                dofs.push_back(m->jnt_dofadr[root + 1 + j]);
            }
            Manager.m_Agents[size_t(r)]->SetJointHandles(root, -1, -1, actuators, qpos, dofs, {});
            Offsets.push_back(r * Joints);
        }
        // Called once every agent has its handles.
        Manager.Setup();
    }
    // Counts and Offsets cut the flat joint arrays into slices: agent 2 owns 12 entries from 24
    // on. The subject calls this in each timed iteration, so building the inputs is part of its
    // time.
    RobotEnv::ResetInputs Inputs() const
    {
        return {Positions, Rotations, Linear, Angular, JointPositions, JointVelocities, Counts, Offsets, Agents, {}};
    }
    BenchInstance Fleet{"robots", RobotsXml()};
    Robotics::RobotManager Manager{Agents};
    // Height is on y here, while the baseline's base pose, in MuJoCo's frame, has the same 1.0 on
    // z.
    std::vector<glm::vec3> Positions = std::vector<glm::vec3>(Agents, glm::vec3(0.0f, 1.0f, 0.0f));
    // The glm constructor takes w first, so this is the identity rotation.
    std::vector<glm::quat> Rotations = std::vector<glm::quat>(Agents, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    std::vector<glm::vec3> Linear = std::vector<glm::vec3>(Agents, glm::vec3(0.0f));
    std::vector<glm::vec3> Angular = std::vector<glm::vec3>(Agents, glm::vec3(0.0f));
    std::vector<float> JointPositions = std::vector<float>(Agents * Joints, 0.1f);
    std::vector<float> JointVelocities = std::vector<float>(Agents * Joints, 0.0f);
    // The round brackets matter: braces would make a vector of the two numbers 64 and 12 instead
    // of 64 entries of 12.
    std::vector<int32_t> Counts = std::vector<int32_t>(Agents, Joints);
    std::vector<int32_t> Offsets;
};

void RobotReset_Subject(benchmark::State& state)
{
    Robots robots;
    for (auto _ : state) {
        RobotEnv::Reset(robots.Manager.GetRegistry(), robots.Fleet.Instance.Raw(), nullptr, robots.Inputs());
        benchmark::DoNotOptimize(robots.Fleet.Instance->GetData()->qacc[0]);
    }
    state.SetLabel("limit=1.5");
}

// The same qpos, qvel and ctrl entries (the base already in MuJoCo's frame), then one forward pass.
void RobotReset_Baseline(benchmark::State& state)
{
    Robots robots;
    const mjModel* m = robots.Fleet.Instance->GetModel();
    mjData* d = robots.Fleet.Instance->GetData();
    // Position, then a quaternion with w first. Four halves are a 120 degree turn that carries x
    // to y, y to z and z to x, which is how an identity rotation with y up looks with z up.
    const double base[7] = {0.0, 0.0, 1.0, 0.5, 0.5, 0.5, 0.5};
    for (auto _ : state) {
        for (int r = 0; r < Agents; r++) {
            // The addresses come from the agents that the subject resets, so both sides write the
            // same entries.
            const Robotics::RobotAgent& agent = *robots.Manager.m_Agents[size_t(r)];
            const int a = m->jnt_qposadr[agent.m_FreeJointId];
            const int v = m->jnt_dofadr[agent.m_FreeJointId];
            std::copy_n(base, 7, d->qpos + a);
            std::fill_n(d->qvel + v, 6, 0.0);
            for (int j = 0; j < Joints; j++) {
                const double q = robots.JointPositions[size_t(r * Joints + j)];
                d->qpos[agent.m_QposAddresses[size_t(j)]] = q;
                d->qvel[agent.m_DofAddresses[size_t(j)]] = 0.0;
                // Servo targets equal the joint positions, so the servos start with no position
                // error: 10 * (0.1 - 0.1) = 0.
                d->ctrl[agent.m_ActuatorIds[size_t(j)]] = q;
            }
        }
        // One pass over the whole model after all agents are written; inside the loop it would run
        // 64 times. It computes qacc, which is why that is the value read afterwards.
        mj_forward(m, d);
        benchmark::DoNotOptimize(d->qacc[0]);
    }
}

} // namespace

BENCHMARK(RobotBatchInference_Baseline)->Name("RobotBatchInference/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(RobotBatchInference_Subject)->Name("RobotBatchInference/Subject")->Unit(benchmark::kMicrosecond);
// No unit is set for this pair, so it is reported in the library's default, nanoseconds.
BENCHMARK(RobotApplyControls_Baseline)->Name("RobotApplyControls/Baseline");
BENCHMARK(RobotApplyControls_Subject)->Name("RobotApplyControls/Subject");
BENCHMARK(RobotReset_Baseline)->Name("RobotReset/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(RobotReset_Subject)->Name("RobotReset/Subject")->Unit(benchmark::kMicrosecond);
