// The policy node's control step against the work it stands for: an inference tick of the 45-256-256-12
// MLP against the raw ONNX Runtime sequence on the same model and observation, and a PD-only step of the
// humanoid's 12 joints against a hand loop writing the same torques.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mujoco/mujoco.h>

#include "Robotics/PolicyFixtures.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Robotics/OnnxStatus.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::Robotics::Onnx;
using Tovin::Robotics::OnnxCheck;

namespace {

// A project whose walking policy runs the MLP on the humanoid, loaded and past its settle ticks.
class PolicyBenchScene {
public:
    // Writes a throwaway project to disk, then loads the policy from it. The order matters: the
    // project must be active before its asset directory is asked for, and the model and walk.json
    // must exist before the policy is requested and the node initialized.
    PolicyBenchScene()
    {
        Ref<Project> project = Ref<Project>::Create();
        std::filesystem::create_directories(m_Dir);
        project->Config.ProjectDirectory = std::filesystem::weakly_canonical(m_Dir);
        Project::SetActiveProject(project);
        const std::filesystem::path policies = Project::GetAssetDirectory() / "Policies";
        std::filesystem::create_directories(policies);
        // copy_file throws if the target exists, so this relies on the destructor having removed
        // the directory of the scene before. Two scenes alive at once in one process would collide
        // here.
        std::filesystem::copy_file(ModelPath(), policies / "mlp.onnx");
        WriteText(policies / "walk.json", std::string(R"({"models": {"primary": {"path": "mlp.onnx"}},
            "behavior": {"settle_control_ticks": 0}, "pd": {"effort_default": 80}, "joints": {"actuated": )") +
                                              HumanoidJoints + R"(}, "observation": {"primary": )" + Layout45 + "}}");
        MotionGraph::PolicyInferenceNode::RequestPolicy("Policies/walk.json");
        // The node is sized by nq and nv separately, since MuJoCo positions can have more entries
        // than velocities: a free joint has 7 and 6.
        Node = std::make_unique<MotionGraph::PolicyInferenceNode>(UUID(1), uint32_t(Sim.Model->nq), uint32_t(Sim.Model->nv));
        Node->Init(Sim.Model, Sim.Data);
    }
    ~PolicyBenchScene()
    {
        // The node goes first, while the simulation it was initialized with, the active project
        // and the files still exist.
        Node.reset();
        MotionGraph::PolicyInferenceNode::ResetForTests();
        Project::SetActiveProject(nullptr);
        std::filesystem::remove_all(m_Dir);
    }
    // Static, so the raw baseline can open the same model file without going through a scene.
    static std::filesystem::path ModelPath() { return std::filesystem::path(TV_BENCH_MODEL_DIR) / "mlp_45_256_256_12.onnx"; }

    // The process id keeps benchmark processes running side by side out of each other's directory.
    std::filesystem::path m_Dir = std::filesystem::temp_directory_path() / ("tovin-policy-bench-" + std::to_string(::getpid()));
    MjModelAndData Sim{HumanoidXml};
    std::unique_ptr<MotionGraph::PolicyInferenceNode> Node;
};

void PolicyInferenceTick_Subject(benchmark::State& state)
{
    PolicyBenchScene scene;
    // Keeps a step without a loaded policy from being reported as an inference time.
    if (!scene.Node->IsReady()) {
        state.SkipWithError("the policy did not load");
        return;
    }
    for (auto _ : state) {
        scene.Node->m_TimeAccumulator = scene.Node->m_ControlPeriod; // every step an inference tick
        scene.Node->Step(scene.Sim.Data);
        benchmark::DoNotOptimize(scene.Sim.Data->qfrc_applied[6]);
    }
    state.SetLabel("limit=1.10");
}

void PolicyInferenceTick_Baseline(benchmark::State& state)
{
    const OrtApi& api = Onnx();
    OrtEnv* env = nullptr;
    OrtSessionOptions* options = nullptr;
    OrtSession* session = nullptr;
    OnnxCheck(api.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "bench", &env));
    OnnxCheck(api.CreateSessionOptions(&options));
    // One thread keeps the operators on the calling thread, so no thread pool enters the
    // measurement.
    OnnxCheck(api.SetIntraOpNumThreads(options, 1));
    OnnxCheck(api.SetSessionGraphOptimizationLevel(options, ORT_ENABLE_ALL));
    // Creating the session loads and optimizes the model, which is why it stays outside the timed
    // loop.
    OnnxCheck(api.CreateSession(env, PolicyBenchScene::ModelPath().c_str(), options, &session));
    // The observation the node builds on the same scene.
    PolicyBenchScene scene;
    std::vector<float> obs = scene.Node->BuildObservation();
    // The count must match the shape below, which tells the runtime to expect 1 x 45 floats.
    if (obs.size() != 45) {
        state.SkipWithError("the observation is not 45 wide");
        return;
    }
    const int64_t shape[2] = {1, 45};
    // These must be the model's own input and output names, or Run returns an error.
    const char* in = "observation";
    const char* out = "action";
    for (auto _ : state) {
        OrtMemoryInfo* memory = nullptr;
        OrtValue* input = nullptr;
        OrtValue* output = nullptr;
        OnnxCheck(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
        // The tensor wraps the buffer of obs without copying it, so obs must not be resized or
        // freed while input lives. The length is in bytes, 180 for 45 floats, and the 2 is the
        // number of dimensions.
        OnnxCheck(api.CreateTensorWithDataAsOrtValue(memory, obs.data(), obs.size() * sizeof(float), shape, 2,
                                                     ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &input));
        // Because output is null going in, the runtime allocates the result, and each iteration
        // has to release it.
        OnnxCheck(api.Run(session, nullptr, &in, &input, 1, &out, 1, &output));
        float* actions = nullptr;
        // The pointer leads into output's own storage, so it is read before output is released.
        OnnxCheck(api.GetTensorMutableData(output, reinterpret_cast<void**>(&actions)));
        benchmark::DoNotOptimize(actions[0]);
        api.ReleaseValue(output);
        api.ReleaseValue(input);
        api.ReleaseMemoryInfo(memory);
    }
    // The session goes before the environment it was created in.
    api.ReleaseSession(session);
    api.ReleaseSessionOptions(options);
    api.ReleaseEnv(env);
}

void PolicyPdStep_Subject(benchmark::State& state)
{
    PolicyBenchScene scene;
    if (!scene.Node->IsReady()) {
        state.SkipWithError("the policy did not load");
        return;
    }
    for (auto _ : state) {
        // Set again before each step, since time left to build up would reach the control period
        // and bring inference into the timing.
        scene.Node->m_TimeAccumulator = 0.0f; // never a control tick
        scene.Node->Step(scene.Sim.Data);
        benchmark::DoNotOptimize(scene.Sim.Data->qfrc_applied[6]);
    }
    state.SetLabel("limit=1.30");
}

void PolicyPdStep_Baseline(benchmark::State& state)
{
    PolicyBenchScene scene;
    // The loop takes its joint addresses, gains, targets and limits from the node, so both sides
    // compute with the same values.
    const MotionGraph::PolicyInferenceNode& node = *scene.Node;
    mjData* d = scene.Sim.Data;
    const int nv = scene.Sim.Model->nv;
    for (auto _ : state) {
        // Clears all nv forces, so a degree of freedom without an actuated joint ends at zero.
        std::fill_n(d->qfrc_applied, nv, 0.0);
        for (size_t i = 0; i < node.m_ActuatedJoints.size(); i++) {
            const float q = float(d->qpos[node.m_QposAdr[i]]);
            const float qd = float(d->qvel[node.m_DofAdr[i]]);
            // With target 0.3, position 0.1, gain 100, damping 2 and velocity 0.5 the torque is 20
            // - 1 = 19. A limit of 80 leaves it alone, but at gain 1000 the 199 would be cut to
            // 80.
            const float tau = (node.m_Targets[i] - q) * node.m_KpValues[i] - node.m_KdValues[i] * qd;
            const float lim = node.m_EffortLimits[i];
            const float bound = lim > 0.0f ? lim : 300.0f; // the step's bound for a joint without a limit
            d->qfrc_applied[node.m_DofAdr[i]] = double(std::clamp(tau, -bound, bound));
        }
        // Makes the compiler carry out the writes, which nothing else in the loop reads.
        benchmark::DoNotOptimize(d->qfrc_applied[6]);
    }
}

} // namespace

BENCHMARK(PolicyInferenceTick_Baseline)->Name("PolicyInferenceTick/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(PolicyInferenceTick_Subject)->Name("PolicyInferenceTick/Subject")->Unit(benchmark::kMicrosecond);
// The PD pair keeps the library's default unit, nanoseconds.
BENCHMARK(PolicyPdStep_Baseline)->Name("PolicyPdStep/Baseline");
BENCHMARK(PolicyPdStep_Subject)->Name("PolicyPdStep/Subject");
