#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/RecordingPhysics.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"
#include <box2d/b2_body.h>

#include "Tovin/Scene/ConvexDecompositionSettings.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::StandIns::StandInRecorder;

namespace {

// SetUp registers this ID with the fake scripts. UnknownScript is left unregistered, so an entity
// that carries it is reported as having an invalid script.
constexpr uint64_t ValidScript = 500;
constexpr uint64_t UnknownScript = 600;

// The recorded calls that start with one of the prefixes, in order.
std::vector<std::string> CallsStartingWith(const std::vector<std::string>& prefixes)
{
    std::vector<std::string> calls;
    for (const std::string& call : StandInRecorder::GetCalls()) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can match only at the start of the call, so this
            // is a prefix test that does not scan the rest of the string.
            if (call.rfind(prefix, 0) == 0) {
                calls.push_back(call);
                // A call that fits two prefixes is still listed once.
                break;
            }
        }
    }
    return calls;
}

class SceneRuntimeTest : public testing::Test {
protected:
    void SetUp() override
    {
        StandInRecorder::Reset();
        FakeScripts::Reset();
        FakeScripts::AddKnownScript(ValidScript);
    }
    void TearDown() override
    {
        // Stopping invokes OnDestroy on the script objects and destroys them, so it has to come
        // before FakeScripts is reset. Tests that never started the scene, or stopped it
        // themselves, skip it.
        if (m_Scene->IsPlaying())
            m_Scene->OnRuntimeStop();
        // Start leaves the scene as the engine's context; without this the next test would begin
        // with the previous test's scene.
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        FakeScripts::Reset();
        StandInRecorder::Reset();
    }

    // Creates an entity whose script ID is set both on the component and in the scene's script
    // storage. With inStorage false the storage entry is left out: start then aborts the process
    // if the script is known, but only logs an error if the script is unknown.
    Entity MakeScripted(const std::string& name, uint64_t scriptID, bool inStorage = true)
    {
        Entity entity = m_Scene->CreateEntity(name);
        entity.AddComponent<ScriptComponent>().ScriptID = scriptID;
        if (inStorage)
            m_Scene->GetScriptStorage().EntityStorage[entity.GetUUID()].ScriptID = scriptID;
        return entity;
    }

    // Declared before the scene so that it is built first and destroyed last; the scene's
    // reference is released while the recording physics is still in place.
    ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("S");
};

} // namespace

TEST_F(SceneRuntimeTest, StartAndStopRunTheirStepsInOrder)
{
    Entity e = MakeScripted("E", ValidScript);
    Entity f = MakeScripted("F", UnknownScript, false);
    Entity body = m_Scene->CreateEntity("Body");
    body.AddComponent<RigidBody2DComponent>().BodyType = RigidBody2DComponent::Type::Dynamic;
    // Only these calls are compared, so other recorded calls do not affect the expected lists.
    const std::vector<std::string> prefixes = {
        "PhysicsAPI::CreateScene", "Managed::CreateObject",
        "Managed::DestroyObject", "Managed::InvokeMethod", "PhysicsScene::AddBodiesInBulk", "PhysicsScene::Destroy"};

    LogCapture log;
    m_Scene->OnRuntimeStart();
    EXPECT_TRUE(log.Contains("info: [Scene] Starting scene S")) << log.Text();
    EXPECT_NE(log.ConsoleText().find("warning: OnRuntimeStart Called"), std::string::npos);
    EXPECT_NE(log.ConsoleText().find("info: Baking Mujoco Instances to Cache for Scene 'S'"), std::string::npos);
    EXPECT_NE(log.ConsoleText().find("info: Baked 0 Mujoco Instances to Cache for Scene 'S'"), std::string::npos);
    // The unknown script is reported and start carries on, even though F has no storage entry
    // either.
    EXPECT_NE(log.ConsoleText().find("error: [Scripting] Entity 'F' (ID=" + std::to_string(uint64_t(f.GetUUID())) +
                                     ") has invalid script ID=600"),
              std::string::npos)
        << log.ConsoleText();
    const uint64_t instance = e.GetComponent<ScriptComponent>().ManagedInstance;
    ASSERT_NE(instance, 0u);
    // The physics scene exists before any script object is created, and OnCreate has run before
    // the bodies are added. F appears nowhere because its script was rejected. The bulk call is
    // made even though the only body here is a 2D one.
    const std::vector<std::string> started = {
        "PhysicsAPI::CreateScene",
        "Managed::CreateObject Script500 " + std::to_string(uint64_t(e.GetUUID())),
        "Managed::InvokeMethod " + std::to_string(uint64_t(e.GetUUID())) + " OnCreate",
        "PhysicsScene::AddBodiesInBulk 0",
    };
    EXPECT_EQ(CallsStartingWith(prefixes), started);
    EXPECT_TRUE(m_Scene->IsPlaying());
    EXPECT_NE(m_Scene->GetBox2DWorld(), nullptr);
    EXPECT_NE(body.GetComponent<RigidBody2DComponent>().RuntimeBody, nullptr);
    EXPECT_EQ(ScriptEngine::GetInstance().GetSceneContext().Raw(), m_Scene.Raw());

    // Drops the calls made by start, so the next comparison sees those of stop alone.
    StandInRecorder::Reset();
    m_Scene->OnRuntimeStop();
    // Stop undoes start in reverse: OnDestroy needs a live object, so it precedes DestroyObject,
    // and the physics scene goes last, while scripts no longer exist.
    const std::vector<std::string> stopped = {
        "Managed::InvokeMethod " + std::to_string(uint64_t(e.GetUUID())) + " OnDestroy",
        "Managed::DestroyObject Script500",
        "PhysicsScene::Destroy",
    };
    EXPECT_EQ(CallsStartingWith(prefixes), stopped);
    EXPECT_TRUE(log.Contains("info: [Observer] Stopping Recording Session.")) << "the observer's session closes first";
    EXPECT_FALSE(m_Scene->IsPlaying());
    EXPECT_EQ(m_Scene->GetPhysicsScene(), nullptr);
    EXPECT_EQ(m_Scene->GetBox2DWorld(), nullptr);
    // The storage entry outlives the stop and only its instance is cleared, which lets the scene
    // be started again. If the entry were erased, at() would throw.
    EXPECT_EQ(m_Scene->GetScriptStorage().EntityStorage.at(e.GetUUID()).Instance, nullptr);
}

TEST_F(SceneRuntimeTest, ASceneWithoutTaskBlocksBindsNothingButStillStarts)
{
    // Replaces the settings of the new scene with default-constructed ones, which hold no task for
    // start to bind.
    m_Scene->GetSettings() = SceneSettings();
    MakeScripted("E", ValidScript);
    Entity doomed = m_Scene->CreateEntity("Doomed");
    m_Scene->OnRuntimeStart();
    TimeManager& time = m_Scene->GetTimeManager();
    // The mask has one bit for each runner: with 3 runners, (1 << 3) - 1 is 7, binary 111. An
    // empty table for the full mask means that no runner has a task in that phase.
    for (int32_t phase = 0; phase < TimeManager::PhaseCount; phase++)
        EXPECT_TRUE(time.GetPhaseTable(phase, (size_t(1) << time.GetRunnerCount()) - 1).empty()) << phase;
    EXPECT_NE(m_Scene->GetBox2DWorld(), nullptr);
    EXPECT_NE(m_Scene->GetPhysicsScene(), nullptr);
    EXPECT_EQ(StandInRecorder::Count("PhysicsScene::AddBodiesInBulk 0"), 1u);

    m_Scene->SubmitToDestroyEntity(doomed);
    m_Scene->OnUpdateRuntime(Timestep(0.1f));
    EXPECT_TRUE(doomed.IsValid()) << "the deferred queue runs only in the late-update task";
}

TEST_F(SceneRuntimeTest, ARestartBindsEachTaskAndHookOnce)
{
    // The frame hooks are added only when free stepping is enabled, so without this the hook
    // counts below would be 0.
    m_Scene->GetSettings().FreeStepEnabled = true;
    m_Scene->OnRuntimeStart();
    m_Scene->OnRuntimeStop();
    m_Scene->OnRuntimeStart();
    TimeManager& time = m_Scene->GetTimeManager();
    // Hooks left over from the first start would make these counts 2.
    EXPECT_EQ(time.GetFrameHookCount(0), 1u);
    EXPECT_EQ(time.GetFrameHookCount(1), 1u);
    StandInRecorder::Reset();
    time.Tick();
    // A physics task bound by both starts would simulate twice in this single tick.
    EXPECT_EQ(StandInRecorder::Count("PhysicsScene::Simulate 20000000"), 1u);
}

TEST_F(SceneRuntimeTest, ScenesTransitionOnlyThroughTheirCallback)
{
    LogCapture log;
    m_Scene->OnSceneTransition(AssetHandle(5));
    m_Scene->OnSceneTransition(AssetHandle(5));
    size_t warnings = 0;
    const std::string text = log.Text();
    // Each search resumes one character after the last hit, so every warning is counted once. Both
    // transitions must warn; a repeated request for the same handle is not silenced.
    for (size_t at = text.find("warning: Cannot transition scene - no callback set!"); at != std::string::npos;
         at = text.find("warning: Cannot transition scene - no callback set!", at + 1))
        warnings++;
    EXPECT_EQ(warnings, 2u);

    AssetHandle requested = 0;
    m_Scene->SetSceneTransitionCallback([&](AssetHandle handle) { requested = handle; });
    m_Scene->OnSceneTransition(AssetHandle(7));
    EXPECT_EQ(requested, AssetHandle(7));
}

TEST_F(SceneRuntimeTest, MujocoRootsAreBakedOncePerRoot)
{
    Entity withInstance = m_Scene->CreateEntity("Robot");
    withInstance.AddComponent<MujocoSceneComponent>().Instance = Ref<MujocoSceneInstance>::Create();
    Entity without = m_Scene->CreateEntity("Empty");
    without.AddComponent<MujocoSceneComponent>();
    LogCapture log;
    m_Scene->OnRuntimeStart();
    // The logged number counts components, including the one without an instance, while the cached
    // list holds just those that have one: 2 baked, 1 listed.
    EXPECT_NE(log.ConsoleText().find("Baked 2 Mujoco Instances to Cache for Scene 'S'"), std::string::npos);
    ASSERT_EQ(m_Scene->GetMujocoSceneInstances().size(), 1u);

    m_Scene->OnRuntimeStop();
    // A new instance between two runs shows that start rebuilds the list. Appending would give a
    // size of 2, and keeping the old list would leave the first instance in it.
    Ref<MujocoSceneInstance> replacement = Ref<MujocoSceneInstance>::Create();
    withInstance.GetComponent<MujocoSceneComponent>().Instance = replacement;
    m_Scene->OnRuntimeStart();
    ASSERT_EQ(m_Scene->GetMujocoSceneInstances().size(), 1u);
    EXPECT_EQ(m_Scene->GetMujocoSceneInstances()[0].Instance, replacement.Raw());
}

TEST_F(SceneRuntimeTest, DecompositionTakesTheSceneLimits)
{
    PhysicsDecompositionComponent component;
    component.ConvexBackendOverride = false;
    component.ConvexBackend = PhysicsDecompositionComponent::CoACD;
    component.ConvexThreshold = 0.2f;
    component.ConvexVoxelResolution = 500000;
    SceneSettings settings;
    settings.MujocoSettings.DefaultBackend = PhysicsDecompositionComponent::VHACD;
    // With the override off, the scene's VHACD wins over the component's CoACD. Threshold and
    // resolution are cut to the limits in the default settings: 0.2 becomes 0.05 and 500000
    // becomes 400000.
    const ConvexDecompositionSettings result = Scene::MakeConvexDecompositionSettings(component, settings, false);
    EXPECT_EQ(result.Backend, PhysicsDecompositionComponent::VHACD);
    EXPECT_FLOAT_EQ(result.Threshold, 0.05f);
    EXPECT_EQ(result.VoxelResolution, 400000u);
    EXPECT_FALSE(result.ForceRebuild);
    component.ConvexBackendOverride = true;
    EXPECT_EQ(Scene::MakeConvexDecompositionSettings(component, settings, true).Backend,
              PhysicsDecompositionComponent::CoACD);
}

TEST_F(SceneRuntimeTest, ScriptPhasesTickTheTimerAndTimeTheUpdate)
{
    FakeScripts::AddManagedType("Tovin.Timer");
    Entity e = MakeScripted("E", ValidScript);
    e.AddComponent<RigidBodyComponent>();
    m_Scene->OnRuntimeStart();
    // The script's OnUpdate takes 2.5 ms of the scene's clock; nothing else moves it.
    int64_t now = 1'000'000'000;
    m_Scene->GetTimeManager().SetClockSource([&] { return now; });
    StandInRecorder::Reset();
    // The clock moves while the call is being recorded, so the time measured around OnUpdate is
    // exactly 2,500,000 ns, or 2.5 ms. The spaces around the name keep OnPhysicsUpdate and
    // OnLateUpdate from matching.
    StandInRecorder::SetObserver([&](const std::string& call) {
        if (call.find(" OnUpdate ") != std::string::npos)
            now += 2'500'000;
    });
    m_Scene->GetTimeManager().Tick();
    // Both lambdas refer to locals of this test, and TearDown still stops the scene after they are
    // gone, so they are removed here.
    StandInRecorder::SetObserver(nullptr);
    m_Scene->GetTimeManager().SetClockSource(nullptr);

    const std::string instance = std::to_string(uint64_t(e.GetUUID()));
    // The timer ticks before OnUpdate and again before OnLateUpdate, with the physics update
    // between the two.
    const std::vector<std::string> expected = {
        "Managed::InvokeStaticMethod Tovin.Timer Internal_Tick 0.02",
        "Managed::InvokeMethod " + instance + " OnUpdate 0.02",
        "Managed::InvokeMethod " + instance + " OnPhysicsUpdate 0",
        "Managed::InvokeStaticMethod Tovin.Timer Internal_Tick 0.02",
        "Managed::InvokeMethod " + instance + " OnLateUpdate 0.02",
    };
    EXPECT_EQ(CallsStartingWith({"Managed::Invoke"}), expected);
    std::optional<SceneTimings> timings = ScriptEngine::GetInstance().GetActiveSceneTimings();
    ASSERT_TRUE(timings);
    EXPECT_FLOAT_EQ(timings->ScriptUpdateTimeMs, 2.5f);
}

TEST_F(SceneRuntimeTest, HeadlessBox2DSceneFallsOneStepPerTick)
{
    SceneSettings& settings = m_Scene->GetSettings();
    settings.Box2DSettings.Enabled = true;
    settings.TimeMode = SceneTimeMode::HighPerformanceDeterministic;
    // Carries the pacing in the settings over to the time manager, so it must follow the change of
    // TimeMode.
    settings.ApplyPacing(m_Scene->GetTimeManager());
    Entity box = m_Scene->CreateEntity("Box");
    box.AddComponent<RigidBody2DComponent>().BodyType = RigidBody2DComponent::Type::Dynamic;
    box.AddComponent<BoxCollider2DComponent>();

    // Between the step (100) and the pose copy (200): one velocity sample per tick of runner 0.
    struct Probe {
        Entity Box;
        std::vector<float> Velocities;
        // Static, so that it can serve as a task callback; the probe itself arrives through the
        // task's UserData.
        static void Run(void* self, const StepContext*)
        {
            Probe& probe = *static_cast<Probe*>(self);
            probe.Velocities.push_back(probe.Box.GetComponent<RigidBody2DComponent>().RuntimeBody->GetLinearVelocity().y);
        }
    } probe{box, {}};
    m_Scene->OnRuntimeStart();
    TimeTask task;
    task.Runner.ID = 0;
    task.Phase = 2;
    task.Priority = 150;
    task.UserData = &probe;
    task.Callback = &Probe::Run;
    // Added after start, when the runtime body that the probe reads exists.
    m_Scene->GetTimeManager().AddTask(task);

    for (int frame = 0; frame < 50; frame++)
        m_Scene->OnUpdateRuntime(Timestep(1.0f / 60.0f));
    ASSERT_GE(probe.Velocities.size(), 3u);
    EXPECT_LT(box.GetComponent<TransformComponent>().Translation.y, 0.0f);
    // Velocity after n steps of free fall is -9.81 * 0.02 * n: -0.1962 at tick 0 and -0.3924 at
    // tick 1. The tolerance is 1% of that size, negated because expected is below zero. A second
    // world step in the first tick would already give -0.3924 and fail.
    for (size_t tick = 0; tick < std::min<size_t>(probe.Velocities.size(), 20); tick++) {
        const float expected = -9.81f * 0.02f * float(tick + 1);
        EXPECT_NEAR(probe.Velocities[tick], expected, 0.01f * -expected) << "one world step per tick, tick " << tick;
    }
}

using SceneRuntimeDeathTest = SceneRuntimeTest;

// GoogleTest runs suites whose names end in DeathTest before the others. EXPECT_EXIT executes its
// statement in a child process, so the scene in this process is never started and the storage
// entry added by the second statement does not persist here.
TEST_F(SceneRuntimeDeathTest, ScriptedEntitiesMissingFromStorageAreFatal)
{
    Entity e = MakeScripted("E", ValidScript, false);
    EXPECT_EXIT(m_Scene->OnRuntimeStart(), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Script/SceneScripts:[0-9]+\\) : Entity E isn't in script storage");
    // Start succeeds because the entry is present; clearing the storage while the scene is playing
    // then makes stop fatal.
    EXPECT_EXIT(
        {
            m_Scene->GetScriptStorage().EntityStorage[e.GetUUID()].ScriptID = ValidScript;
            m_Scene->OnRuntimeStart();
            m_Scene->GetScriptStorage().EntityStorage.clear();
            m_Scene->OnRuntimeStop();
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Script/SceneScripts:[0-9]+\\)");
}
