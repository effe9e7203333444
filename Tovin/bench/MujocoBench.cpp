/*
 * Measures four parts of the MuJoCo layer against plain MuJoCo or hand-written loops: compiling a
 * model, writing poses to entities, scanning ground contacts and stepping a full frame. Models are
 * generated as XML in the temp folder, and the Chain and Feet fixtures load them through an active
 * asset manager. Both sides of a pair use the same model, so a change to a model or constant has
 * to keep them equal. Teardown runs in a fixed order: instances and scenes go first, then the
 * active manager is cleared and shut down.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "BenchRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

using namespace Tovin;

namespace {

constexpr int BodyCount = 30;

// A chain of 30 hinged capsules, written once to the temp folder.
const std::filesystem::path& ChainFile()
{
    // The lambda runs on the first call only, and later calls return the stored path without
    // touching the file.
    static const std::filesystem::path s_Path = [] {
        std::string bodies, closing;
        // Each body opens inside the one before it, and the closing tags are collected apart and
        // appended at the end. That gives a chain 30 levels deep: b0 sits at height 0.2 and b29 at
        // 30 * 0.2 = 6.
        for (int i = 0; i < BodyCount; i++) {
            bodies += fmt::format(R"(<body name="b{}" pos="0 0 0.2"><joint type="hinge" axis="0 1 0" damping="0.1"/>
<geom type="capsule" fromto="0 0 0 0 0 0.2" size="0.02"/><site name="s{}"/>)", i, i);
            closing += "</body>";
        }
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "tovin-bench-chain.xml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can open the path.
        std::ofstream(path) << "<mujoco><worldbody><geom type=\"plane\" size=\"5 5 0.1\"/>" << bodies << closing
                            << "</worldbody></mujoco>";
        return path;
    }();
    return s_Path;
}

void MujocoLayerCompile_Baseline(benchmark::State& state)
{
    char error[1000];
    for (auto _ : state) {
        // Reads the file, parses it and compiles it in one call, which the subject does in two
        // steps through MjcfSpec.
        mjModel* model = mj_loadXML(ChainFile().c_str(), nullptr, error, sizeof(error));
        benchmark::DoNotOptimize(model);
        mj_deleteModel(model);
    }
}

void MujocoLayerCompile_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    std::string error;
    for (auto _ : state) {
        // The spec is parsed anew in each iteration, so file reading and parsing count as they do
        // in the baseline.
        std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(ChainFile(), MjcfSource::Disk(), error);
        MujocoVFS vfs;
        mjModel* model = spec->Compile(vfs, error);
        benchmark::DoNotOptimize(model);
        mj_deleteModel(model);
    }
}

// The chain instantiated under a root: one entity per body and site, plus the geoms.
struct Chain {
    // The geoms' visuals carry materials, which need the shader library.
    Bench::RendererSession renderer;
    Chain()
    {
        // AddMemoryOnlyAsset is static and is handed no manager, so the active one is set before
        // it is called.
        Project::SetActiveAssetManager(manager);
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(ChainFile()));
        root = scene->CreateEntity("Chain");
        // Takes the root's UUID, so the root entity has to exist by now.
        instance = Ref<MujocoSceneInstance>::Create(asset, scene.Raw(), glm::mat4(1.0f), nullptr, root.GetUUID());
        instance->Instantiate(root);
        // One step fills the world poses in mjData that the sync benchmarks read.
        mj_step(instance->GetModel(), instance->GetData());
    }
    ~Chain()
    {
        // The instance and then the scene are dropped while the manager is still active, and the
        // manager shuts down last. The renderer session is the first member, so it is destroyed
        // after the others.
        instance = nullptr;
        scene = nullptr;
        Project::SetActiveAssetManager(nullptr);
        manager->Shutdown();
    }
    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    Ref<Scene> scene = Ref<Scene>::Create("Bench");
    Entity root;
    Ref<MujocoSceneInstance> instance;
};

// The same conversions into plain transforms, without entity look-ups.
void MujocoSyncToEntities_Baseline(benchmark::State& state)
{
    Chain chain;
    const mjModel* model = chain.instance->GetModel();
    const mjData* data = chain.instance->GetData();
    // Sized for the full counts: 31 bodies, 30 sites and 31 geoms make 92 slots. The loops fill 90
    // of them, as they skip the world body and the floor plane.
    std::vector<TransformComponent> transforms(size_t(model->nbody + model->nsite + model->ngeom));
    for (auto _ : state) {
        size_t k = 0;
        // Starts at 1 because body 0 is MuJoCo's world body, which does not move.
        for (int i = 1; i < model->nbody; i++) {
            // Positions are packed as 3 numbers per body and rotation matrices as 9, so body 2
            // starts at xpos + 6 and xmat + 18.
            const MujocoPose pose = chain.instance->ConvertPoseToEngine(data->xpos + 3 * i, data->xmat + 9 * i, false);
            transforms[k].Translation = pose.Position;
            transforms[k++].SetRotation(pose.Rotation);
        }
        // Starts at 0, unlike the other two loops: the world has no site in this model, so site 0
        // already belongs to b0.
        for (int i = 0; i < model->nsite; i++) {
            const MujocoPose pose = chain.instance->ConvertPoseToEngine(data->site_xpos + 3 * i, data->site_xmat + 9 * i, false);
            transforms[k].Translation = pose.Position;
            transforms[k++].SetRotation(pose.Rotation);
        }
        // Geom 0 is the floor plane, which hangs on the world body, so the capsules begin at 1.
        for (int i = 1; i < model->ngeom; i++) {
            const MujocoPose pose = chain.instance->ConvertPoseToEngine(data->geom_xpos + 3 * i, data->geom_xmat + 9 * i, false);
            transforms[k].Translation = pose.Position;
            transforms[k++].SetRotation(pose.Rotation);
        }
        benchmark::DoNotOptimize(transforms.data());
    }
}

void MujocoSyncToEntities_Subject(benchmark::State& state)
{
    state.SetLabel("limit=2");
    Chain chain;
    for (auto _ : state)
        chain.instance->SyncToEntities(chain.scene.Raw());
}

// 50 free boxes resting on the floor, four contact points each: 200 contacts, every box a foot, so the
// whole contact list is read.
struct Feet {
    static constexpr int BoxCount = 50;
    Feet()
    {
        Project::SetActiveAssetManager(manager);
        std::string boxes;
        // Lays the boxes out in rows of ten, 0.5 apart: box 37 goes to x = 3.5, y = 1.5. With a
        // half size of 0.1 neighbours stay 0.3 apart and touch only the floor. The centre at 0.099
        // sinks each box 0.001 into the plane, so contacts exist from the first evaluation.
        for (int i = 0; i < BoxCount; i++)
            boxes += fmt::format(R"(<body pos="{} {} 0.099"><freejoint/><geom type="box" size="0.1 0.1 0.1"/></body>)",
                                 0.5 * (i % 10), 0.5 * (i / 10));
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "tovin-bench-feet.xml";
        // The contact limit of 400 leaves room above the 200 expected. With MuJoCo's default
        // pyramidal friction each contact takes 4 constraint rows, 800 in all, which fits under
        // 1000.
        std::ofstream(path) << R"(<mujoco><size nconmax="400" njmax="1000"/><worldbody>)"
                            << R"(<geom type="plane" size="10 10 0.1"/>)" << boxes << "</worldbody></mujoco>";
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
        // No scene is given, since the contact query needs only the model and its data.
        instance = Ref<MujocoSceneInstance>::Create(asset, nullptr, glm::mat4(1.0f));
        // Computes the contacts without advancing time, so the boxes stay where the XML put them.
        mj_forward(instance->GetModel(), instance->GetData());
        // The plane is geom 0 and each body has one geom, so the boxes are geoms 1 to 50. These
        // are geom ids, which is what the baseline compares them with.
        for (int i = 1; i <= BoxCount; i++)
            allowed.push_back(i);
    }
    ~Feet()
    {
        instance = nullptr;
        Project::SetActiveAssetManager(nullptr);
        manager->Shutdown();
    }
    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    Ref<MujocoSceneInstance> instance;
    std::vector<int32_t> allowed;
};

void MujocoGroundContact_Baseline(benchmark::State& state)
{
    Feet feet;
    const mjModel* model = feet.instance->GetModel();
    const mjData* data = feet.instance->GetData();
    // Guards the workload: with another contact count the timings would not mean the same. After
    // SkipWithError the loop below runs no iterations.
    if (data->ncon != 200)
        state.SkipWithError(fmt::format("{} contacts, 200 expected", data->ncon).c_str());
    const int32_t* allowed = feet.allowed.data();
    const int32_t* end = allowed + feet.allowed.size();
    for (auto _ : state) {
        bool found = false;
        // Stops at the first ground contact that is not a foot. Here there is none, so all 200
        // contacts are read, and the linear search costs 4 * (1 + 2 + ... + 50) = 5100 comparisons
        // per pass.
        for (int i = 0; i < data->ncon && !found; i++) {
            const int g1 = data->contact[i].geom1, g2 = data->contact[i].geom2;
            const int b1 = model->geom_bodyid[g1], b2 = model->geom_bodyid[g2];
            // True when exactly one side belongs to the world body, which makes it a ground
            // contact. The geom on the other side is then looked up in the list.
            if ((b1 == 0) != (b2 == 0))
                found = std::find(allowed, end, b1 == 0 ? g2 : g1) == end;
        }
        benchmark::DoNotOptimize(found);
    }
}

void MujocoGroundContact_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    Feet feet;
    for (auto _ : state)
        benchmark::DoNotOptimize(feet.instance->HasNonFootGroundContact(feet.allowed.data(), int32_t(feet.allowed.size())));
}

// The sample's two-link arm with position servos, written once to the temp folder.
const std::filesystem::path& ArmFile()
{
    static const std::filesystem::path s_Path = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "tovin-bench-arm.xml";
        std::ofstream(path) << R"(<mujoco><compiler angle="radian" autolimits="true"/><option timestep="0.002"/><worldbody>
<body name="upper" pos="0 0 1"><joint name="shoulder" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
<geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.04" mass="1"/>
<body name="lower" pos="0.4 0 0"><joint name="elbow" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
<geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.035" mass="0.5"/></body></body></worldbody>
<actuator><position joint="shoulder" kp="200" ctrlrange="-3 3"/><position joint="elbow" kp="200" ctrlrange="-3 3"/>
</actuator></mujoco>)";
        return path;
    }();
    return s_Path;
}

// One target per actuator, in the order shoulder, elbow. The baseline indexes this by actuator up
// to nu, so it must hold at least as many values as the model has actuators. Both lie inside the
// control range of -3 to 3, so neither is clamped.
constexpr double ArmTargets[2] = {0.3, -0.4};
constexpr int ArmSubsteps = 10;

// The same model stepped by MuJoCo alone: forward kinematics, then each step with the controls set.
void MujocoArmFrame_Baseline(benchmark::State& state)
{
    char error[1000];
    mjModel* model = mj_loadXML(ArmFile().c_str(), nullptr, error, sizeof(error));
    if (!model) {
        state.SkipWithError(error);
        return;
    }
    // 1 / (50 * 10) = 0.002 s, so ten steps make one frame at 50 Hz. The subject sets the same
    // frequency and substep count, and they have to change together.
    model->opt.timestep = 1.0 / (50.0 * ArmSubsteps);
    mjData* data = mj_makeData(model);
    for (auto _ : state) {
        // Stands for the forward kinematics that the subject runs when it takes the entity poses
        // in. The state is not reset between iterations, so the arm moves on from where the last
        // frame left it.
        mj_forward(model, data);
        for (int k = 0; k < ArmSubsteps; k++) {
            for (int i = 0; i < model->nu; i++)
                data->ctrl[i] = ArmTargets[i];
            mj_step(model, data);
        }
    }
    mj_deleteData(data);
    mj_deleteModel(model);
}

// One MuJoCo frame of the engine in substep mode: root offset, entity poses in (forward kinematics), the
// frame's targets checked, then 10 substeps with guards, targets, the overlay and policy checks and gravity
// compensation. Writing the poses back is measured by MujocoSyncToEntities.
void MujocoArmFrame_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.05");
    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    Project::SetActiveAssetManager(manager);
    {
        // The inner block releases the instance and the scene before the manager is cleared and
        // shut down below it.
        Ref<Scene> scene = Ref<Scene>::Create("Bench");
        MujocoTaskSettings& settings = scene->GetSettings().MujocoSettings;
        settings.Mode = 2;
        settings.Substeps = ArmSubsteps;
        settings.Task.Runner.ID = 255;
        // Matches the 50.0 in the baseline's timestep.
        settings.Task.Runner.Frequency = 50.0;
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(ArmFile()));
        Entity root = scene->CreateEntity("Arm");
        Ref<MujocoSceneInstance> instance =
            Ref<MujocoSceneInstance>::Create(asset, scene.Raw(), glm::mat4(1.0f), nullptr, root.GetUUID());
        MotionGraph::JointStates targets;
        targets.Assign({ArmTargets[0], ArmTargets[1]}, {0.0, 0.0});
        const StepContext context{};
        const glm::mat4 rootTransform(1.0f);
        for (auto _ : state) {
            instance->UpdateRootOffset(rootTransform);
            instance->SyncFromEntities(scene.Raw());
            instance->ValidateIncomingJointStates(targets);
            instance->SimulateWithSubsteps(context, ArmSubsteps);
        }
    }
    Project::SetActiveAssetManager(nullptr);
    manager->Shutdown();
}

} // namespace

BENCHMARK(MujocoArmFrame_Baseline)->Name("MujocoArmFrame/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(MujocoArmFrame_Subject)->Name("MujocoArmFrame/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(MujocoLayerCompile_Baseline)->Name("MujocoLayerCompile/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(MujocoLayerCompile_Subject)->Name("MujocoLayerCompile/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(MujocoSyncToEntities_Baseline)->Name("MujocoSyncToEntities/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(MujocoSyncToEntities_Subject)->Name("MujocoSyncToEntities/Subject")->Unit(benchmark::kMicrosecond);
// No unit is set for this pair, so it reports in the library's default of nanoseconds.
BENCHMARK(MujocoGroundContact_Baseline)->Name("MujocoGroundContact/Baseline");
BENCHMARK(MujocoGroundContact_Subject)->Name("MujocoGroundContact/Subject");
