#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "../PhysicsBenchSupport.h"
#include "../../tests/Scene/SceneTestSupport.h"
#include "BenchRuntime.h"
#include "Brenn/ManagedObject.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptGlue.h"

using namespace Tovin;

namespace {

constexpr int32_t kCasts = 100;
constexpr int32_t kReads = 1000;
constexpr int32_t kJointReads = 1000;

// A chain of 32 hinges: qpos holds 32 joint positions.
std::string ChainXml()
{
    std::string bodies, ends;
    for (int i = 0; i < 32; i++) {
        bodies += fmt::format(R"(<body pos="0 0 0.1"><joint name="j{}" type="hinge" axis="0 1 0"/>)"
                              R"(<geom type="capsule" fromto="0 0 0 0 0 0.1" size="0.01"/>)", i);
        ends += "</body>";
    }
    return "<mujoco><worldbody>" + bodies + ends + "</worldbody></mujoco>";
}

// A playing scene, the scripts' scene context for each run: the CastRay benchmark's 1,000 boxes, a dynamic
// body and a MuJoCo chain, with the managed loops of Bench.PhysicsLoops over them; made by the first benchmark
// that needs them and kept until the process ends.
struct PhysicsLoops {
    using Loop = float (*)(int32_t);
    Bench::PhysicsWorld World;
    Entity Body, Robot;
    Ref<MujocoSceneInstance> Chain;
    RayCastInfo Ray;
    Loop Cast = nullptr, Read = nullptr, Joints = nullptr;

    static PhysicsLoops* Get(benchmark::State& state)
    {
        static PhysicsLoops* s_Loops = [] {
            auto* loops = new PhysicsLoops;
            loops->Start();
            return loops;
        }();
        if (!s_Loops->Cast || !s_Loops->Read || !s_Loops->Joints) {
            const std::string& error = Bench::StartScriptRuntime();
            state.SkipWithError(error.empty() ? "Bench.PhysicsLoops gave no loops" : error.c_str());
            return nullptr;
        }
        return s_Loops;
    }

    void Start()
    {
        if (!Bench::StartScriptRuntime().empty())
            return;
        Bench::UseRuntimeAssets();
        for (int i = 0; i < 1000; i++)
            World.Box({float(i % 10) * 1.5f, float(i / 100) * 1.5f, float((i / 10) % 10) * 1.5f}, {0.25f, 0.25f, 0.25f}, 0);
        Body = World.Box({-50.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
        const std::filesystem::path chain = std::filesystem::temp_directory_path() / "TovinBenchChain.xml";
        std::ofstream(chain) << ChainXml();
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(chain));
        Chain = Ref<MujocoSceneInstance>::Create(asset, World.scene.Raw(), glm::mat4(1.0f));
        Robot = World.scene->CreateEntity("Chain");
        Robot.AddComponent<MujocoSceneComponent>() = {asset, Chain};
        World.Start();
        StepContext context;
        context.StepNanoseconds = 16666667;
        World.physics->AddBodiesInBulk(context);
        SceneTestAccess::SetPlaying(*World.scene, true);
        Bench::SceneContextScope scripts(World.scene);

        // Along the grid's first row: the first box hit is the one at the origin.
        Ray.Origin = {-2.0f, 0.1f, -0.1f};
        Ray.Direction = {1.0f, 0.0f, 0.0f};
        Ray.MaxDistance = 30.0f;
        Brenn::Type* type = Bench::FindType("Bench.PhysicsLoops");
        if (!type || !Chain->HasSimulation())
            return;
        const uint64_t body = Body.GetUUID(), robot = Robot.GetUUID();
        const void* arguments[] = {&body, &robot, &Ray.Origin.x, &Ray.Origin.y, &Ray.Origin.z};
        const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64), int32_t(Brenn::TypeCode::UInt64),
                                 int32_t(Brenn::TypeCode::Single), int32_t(Brenn::TypeCode::Single),
                                 int32_t(Brenn::TypeCode::Single)};
        type->InvokeStaticMethodRaw("Setup", arguments, codes, 5, nullptr);
        Cast = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.PhysicsLoops", "CastRaysPointer"));
        Read = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.PhysicsLoops", "ReadVelocitiesPointer"));
        Joints = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.PhysicsLoops", "ReadJointPositionsPointer"));
        // Each loop runs its optimised code before the first timing.
        for (int round = 0; round < 3 && Cast && Read && Joints; round++) {
            for (int call = 0; call < 50; call++) {
                benchmark::DoNotOptimize(Cast(kCasts));
                benchmark::DoNotOptimize(Read(kReads));
                benchmark::DoNotOptimize(Joints(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
};

// One of the loops per iteration, in their scene.
void RunManagedLoop(benchmark::State& state, PhysicsLoops::Loop PhysicsLoops::*loop, int32_t calls)
{
    PhysicsLoops* loops = PhysicsLoops::Get(state);
    if (!loops)
        return;
    Bench::SceneContextScope context(loops->World.scene);
    for (auto _ : state)
        benchmark::DoNotOptimize((loops->*loop)(calls));
    state.SetItemsProcessed(state.iterations() * calls);
}

} // namespace

// The same cast from C++, and the two managed objects a hit's collider is made of (its shape, then the
// collider over it), released as the script releases them.
static void ScriptCastRay_Baseline(benchmark::State& state)
{
    PhysicsLoops* loops = PhysicsLoops::Get(state);
    if (!loops)
        return;
    Brenn::Type* shapeType = ScriptEngine::GetInstance().GetTypeByName("Tovin.BoxShape");
    Brenn::Type* colliderType = ScriptEngine::GetInstance().GetTypeByName("Tovin.Collider");
    Ref<PhysicsScene> physics = loops->World.physics;
    SceneQueryHit hit;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCasts; i++) {
            if (!physics->CastRay(loops->Ray, hit) || !hit.HitCollider)
                continue;
            const glm::vec3 halfSize(0.25f), offset(0.0f);
            const void* shapeArguments[] = {&halfSize};
            const int32_t shapeCodes[] = {int32_t(Brenn::TypeCode::Auto)};
            Brenn::ManagedObject shape = shapeType->CreateInstanceRaw(shapeArguments, shapeCodes, 1);
            const uint64_t id = hit.HitEntity;
            void* shapeHandle = shape.GetHandle();
            const void* arguments[] = {&id, &shapeHandle, &offset};
            const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64), int32_t(Brenn::TypeCode::GCHandle),
                                     int32_t(Brenn::TypeCode::Auto)};
            Brenn::ManagedObject collider = colliderType->CreateInstanceRaw(arguments, codes, 3);
            benchmark::DoNotOptimize(collider.GetHandle());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(ScriptCastRay_Baseline)->Name("ScriptCastRay/Baseline");

// A C# loop of Physics.CastRay hitting one of the boxes, taking each hit's collider.
static void ScriptCastRay_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.3");
    RunManagedLoop(state, &PhysicsLoops::Cast, kCasts);
}
BENCHMARK(ScriptCastRay_Subject)->Name("ScriptCastRay/Subject");

// The body lookup and the velocity read of the row, from C++.
static void ScriptBodyGet_Baseline(benchmark::State& state)
{
    PhysicsLoops* loops = PhysicsLoops::Get(state);
    if (!loops)
        return;
    Bench::SceneContextScope context(loops->World.scene);
    const UUID id = loops->Body.GetUUID();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int32_t i = 0; i < kReads; i++) {
            benchmark::DoNotOptimize(id);
            if (Ref<PhysicsBody> body = ScriptGlue::GetPhysicsBody(id))
                sum += body->GetLinearVelocity().y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(ScriptBodyGet_Baseline)->Name("ScriptBodyGet/Baseline");

// A C# loop of RigidBodyComponent.LinearVelocity reads.
static void ScriptBodyGet_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    RunManagedLoop(state, &PhysicsLoops::Read, kReads);
}
BENCHMARK(ScriptBodyGet_Subject)->Name("ScriptBodyGet/Subject");

// 32 qpos reads into a float array from C++, reaching the instance as native code reaches an entity's:
// the entity by UUID, its MuJoCo scene component, the instance's data.
static void ScriptJointPositions_Baseline(benchmark::State& state)
{
    PhysicsLoops* loops = PhysicsLoops::Get(state);
    if (!loops)
        return;
    const Scene& scene = *loops->World.scene;
    const UUID id = loops->Robot.GetUUID();
    uint32_t indices[32];
    float values[32];
    for (uint32_t i = 0; i < 32; i++)
        indices[i] = i;
    for (auto _ : state) {
        for (int32_t call = 0; call < kJointReads; call++) {
            benchmark::DoNotOptimize(indices);
            Entity entity = scene.TryGetEntityWithUUID(id);
            const auto* component = entity.IsValid() ? entity.TryGetComponent<MujocoSceneComponent>() : nullptr;
            const MujocoSceneInstance* instance = component ? component->Instance.Raw() : nullptr;
            if (!instance || !instance->HasSimulation())
                continue;
            const mjModel* model = instance->GetModel();
            const mjData* data = instance->GetData();
            for (int k = 0; k < 32; k++)
                values[k] = indices[k] < uint32_t(model->nq) ? float(data->qpos[indices[k]]) : 0.0f;
            benchmark::DoNotOptimize(values);
        }
    }
    state.SetItemsProcessed(state.iterations() * kJointReads);
}
BENCHMARK(ScriptJointPositions_Baseline)->Name("ScriptJointPositions/Baseline");

// A C# loop of MujocoSceneComponent.GetJointPositions of 32 indices.
static void ScriptJointPositions_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    RunManagedLoop(state, &PhysicsLoops::Joints, kJointReads);
}
BENCHMARK(ScriptJointPositions_Subject)->Name("ScriptJointPositions/Subject");
