/*
 * Times two jobs of a playing scene against the same work done without it: calling a script method
 * on 1000 scripted entities, and stepping 1000 stacked boxes in Box2D and copying their poses out.
 * The script pair shares ScriptedScene for the entities and FakeScripts for the work behind a
 * call, so its two sides differ in how the calls are found and dispatched. The physics pair builds
 * the same pile twice, once on a bare b2World and once through entities and components. Setup and
 * teardown stay outside the timed loops, and the subjects reset the script context and the
 * recorder when they finish.
 */
#include <array>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "Support/StandInRecorder.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using Tovin::StandIns::StandInRecorder;

namespace {

constexpr int ScriptCount = 1000;
constexpr uint64_t ScriptID = 500;
const StepContext Step{16666667, 0, nullptr};

// The fake scripts: each call sums the 256 values of the next script, as the recorder reports it.
struct FakeScripts {
    // Row i is filled with float(i), so reading it adds 256 * i to Sum: row 3 adds 768.
    std::vector<std::array<float, 256>> Values = std::vector<std::array<float, 256>>(ScriptCount);
    // Arm() leaves this alone, so the walk through the rows goes on from one iteration to the
    // next.
    size_t Next = 0;
    float Sum = 0.0f;

    FakeScripts()
    {
        for (int i = 0; i < ScriptCount; i++)
            Values[size_t(i)].fill(float(i));
    }
    // The observer set in Arm() holds this pointer, so it has to be removed before the object
    // dies; a later recorded call would otherwise run on a dead object.
    ~FakeScripts() { StandInRecorder::SetObserver(nullptr); }
    // Each iteration starts with an empty call log, on both sides alike.
    void Arm()
    {
        StandInRecorder::Reset();
        StandInRecorder::SetObserver([this](const std::string&) {
            float sum = 0.0f;
            for (float value : Values[Next])
                sum += value;
            Sum += sum;
            // Wraps from row 999 to row 0, so the index stays in range however many calls are
            // recorded.
            Next = (Next + 1) % Values.size();
        });
    }
};

// A playing scene of scripted entities, each with an object from its storage.
struct ScriptedScene {
    Ref<Scene> Owner = Ref<Scene>::Create("Bench");

    ScriptedScene()
    {
        Testing::FakeScripts::Reset();
        // The script id is made known before an entity refers to it and before storage is set up
        // for it, and both are in place before the runtime starts.
        Testing::FakeScripts::AddKnownScript(ScriptID);
        Owner->GetSettings() = SceneSettings();
        for (int i = 0; i < ScriptCount; i++) {
            Entity entity = Owner->CreateEntity("Scripted");
            entity.AddComponent<ScriptComponent>().ScriptID = ScriptID;
            Owner->GetScriptStorage().InitializeEntityStorage(ScriptID, entity.GetUUID());
        }
        Owner->OnRuntimeStart();
    }
    ~ScriptedScene()
    {
        // The scene stops while the script context and the fake scripts are still there. The
        // context, the recorder and the fakes are shared by the whole process, so they are cleared
        // afterwards for the next benchmark.
        Owner->OnRuntimeStop();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        StandInRecorder::Reset();
        Testing::FakeScripts::Reset();
    }
};

} // namespace

// The same calls, made from a list of the instances.
static void InvokeScriptPhase_Baseline(benchmark::State& state)
{
    ScriptedScene scene;
    std::vector<uint64_t> instances;
    // Runs after the constructor of ScriptedScene has started the runtime, because the instance
    // ids are read out of the components here.
    for (EntityHandle handle : scene.Owner->GetAllEntitiesWith<ScriptComponent>())
        instances.push_back(Entity(handle, scene.Owner.Raw()).GetComponent<ScriptComponent>().ManagedInstance);
    FakeScripts scripts;
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    const std::string method = "OnUpdate";
    for (auto _ : state) {
        scripts.Arm();
        // Counts down with i one past the element, so the unsigned index can stop at zero without
        // wrapping: 1000 instances are called from index 999 to 0.
        for (size_t i = instances.size(); i > 0; i--)
            engine.InvokeMethod(instances[i - 1], method, 1.0f / 60.0f);
    }
    // Uses the total once after the loop, so the compiler has to keep the additions made in the
    // observer.
    benchmark::DoNotOptimize(scripts.Sum);
}
BENCHMARK(InvokeScriptPhase_Baseline)->Name("InvokeScriptPhase/Baseline");

static void InvokeScriptPhase_Subject(benchmark::State& state)
{
    ScriptedScene scene;
    // Declared after the scene and so destroyed before it: the observer is gone by the time the
    // scene stops.
    FakeScripts scripts;
    const std::string method = "OnUpdate";
    for (auto _ : state) {
        scripts.Arm();
        scene.Owner->InvokeScriptPhase(Step, method, "Scene::OnUpdate");
    }
    benchmark::DoNotOptimize(scripts.Sum);
    state.SetLabel("limit=1.3");
}
BENCHMARK(InvokeScriptPhase_Subject)->Name("InvokeScriptPhase/Subject");

namespace {

constexpr int BodyCount = 1000;
// i % 25 picks the column and i / 25 the row. Box 27 is column 2, row 1, at x = 3.0 and y = 2.05.
// The lowest row sits at y = 1, so its underside at 0.5 touches the top of the ground, and a gap
// of 0.05 separates the rows above.
constexpr int Columns = 25;

// Boxes of 1 x 1 in columns of 40 on a static ground, as both sides build them; nothing sleeps, so
// every step solves the same kind of contacts.
glm::vec2 BoxPosition(int i) { return {float(i % Columns) * 1.5f, 1.0f + float(i / Columns) * 1.05f}; }

// Plain target for the poses the baseline copies out of Box2D after a step, its counterpart to the
// subject's transform sync.
struct Pose {
    float X = 0.0f, Y = 0.0f, Angle = 0.0f;
};

} // namespace

static void Box2DTasks_Baseline(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, PhysicsSettings::Get().Gravity.y));
    world.SetAllowSleeping(false);
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundShape;
    // SetAsBox takes half extents, so the ground spans x from -50 to 50; the columns, from 0 to
    // 36, stand well inside it.
    groundShape.SetAsBox(50.0f, 0.5f);
    ground->CreateFixture(&groundShape, 1.0f);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < BodyCount; i++) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(BoxPosition(i).x, BoxPosition(i).y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        fixture.friction = 1.0f;
        // Box2D clones the shape here, so the local shape and definitions may go out of scope at
        // the end of the turn.
        body->CreateFixture(&fixture);
        bodies.push_back(body);
    }
    std::vector<Pose> poses(bodies.size());
    for (auto _ : state) {
        // Six velocity and two position iterations per step of a sixtieth of a second.
        world.Step(1.0f / 60.0f, 6, 2);
        for (size_t i = bodies.size(); i > 0; i--) {
            const b2Vec2& position = bodies[i - 1]->GetPosition();
            poses[i - 1] = {position.x, position.y, bodies[i - 1]->GetAngle()};
        }
        benchmark::DoNotOptimize(poses.data());
    }
}
BENCHMARK(Box2DTasks_Baseline)->Name("Box2DTasks/Baseline");

static void Box2DTasks_Subject(benchmark::State& state)
{
    Ref<Scene> scene = Ref<Scene>::Create("Bench");
    scene->GetSettings() = SceneSettings();
    Entity ground = scene->CreateEntity("Ground");
    ground.AddComponent<RigidBody2DComponent>().BodyType = RigidBody2DComponent::Type::Static;
    ground.AddComponent<BoxCollider2DComponent>().Size = {50.0f, 0.5f};
    for (int i = 0; i < BodyCount; i++) {
        Entity box = scene->CreateEntity("Box");
        box.GetComponent<TransformComponent>().Translation = glm::vec3(BoxPosition(i), 0.0f);
        box.AddComponent<RigidBody2DComponent>().BodyType = RigidBody2DComponent::Type::Dynamic;
        box.AddComponent<BoxCollider2DComponent>();
    }
    scene->OnRuntimeStart();
    // The world is fetched after OnRuntimeStart() and sleeping is switched off before the first
    // timed step, so the pile does not come to rest and make later steps cheaper.
    scene->GetBox2DWorld()->SetAllowSleeping(false);
    for (auto _ : state) {
        scene->UpdateBox2DWorld(Step);
        scene->SyncBox2DTransforms(Step);
    }
    scene->OnRuntimeStop();
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    StandInRecorder::Reset();
    state.SetLabel("limit=1.1");
}
BENCHMARK(Box2DTasks_Subject)->Name("Box2DTasks/Subject");
