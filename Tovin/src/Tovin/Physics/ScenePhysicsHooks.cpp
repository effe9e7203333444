/*
 * Connects physics to the scene system by registering tasks and component listeners. Install hands
 * over task rows for Box2D, Jolt and MuJoCo, each pairing a name, a settings block, a phase, a
 * priority and a callback, followed by the listener rows and the debug shapes. The Jolt callbacks
 * look up the scene's PhysicsScene on each run and pass it the StepContext, while the MuJoCo ones
 * forward to SceneMujoco and are filtered by the mode in the settings. A single static ScriptSide
 * is also kept here for the script hooks, shared by its setter and getter.
 */
#include "Tovin/Physics/ScenePhysicsHooks.h"

#include <chrono>

#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsScriptHooks.h"
#include "Tovin/Physics/SceneMujoco.h"
#include "Tovin/Physics/ScenePhysicsListeners.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

// The world lives in a component on the scene's own entity, so the result is null both when that
// component is missing and when it holds no world. Callers must test it each time instead of
// assuming a world exists.
Ref<PhysicsScene> Scene::GetPhysicsScene() const
{
    const PhysicsSceneComponent* component = m_Registry.TryGet<PhysicsSceneComponent>(m_SceneEntity);
    return component ? component->PhysicsScene : nullptr;
}

namespace {

// One process-wide value, not one per scene: what SetScriptSide stores applies to every scene.
PhysicsScriptHooks::ScriptSide s_ScriptSide;

} // namespace

// Replaces the whole struct by assignment, with no lock, so a partly filled side also clears what
// was set before.
void PhysicsScriptHooks::SetScriptSide(const ScriptSide& side) { s_ScriptSide = side; }

// Returns a reference to the static itself, so a caller that keeps it sees the values of a later
// SetScriptSide.
const PhysicsScriptHooks::ScriptSide& PhysicsScriptHooks::GetScriptSide() { return s_ScriptSide; }

namespace {

// Uses the steady clock, so a change of the system time cannot distort the measured span.
float MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // The integer division drops the part below a microsecond before the conversion to float:
    // 1234567 ns becomes 1234 and then about 1.234 ms.
    return float(nanoseconds / 1000) * 0.001f;
}

// Jolt: each stage acts only while the scene has a physics world.
void UpdatePhysicsAddBodies(Scene& scene, const StepContext& context)
{
    if (Ref<PhysicsScene> physics = scene.GetPhysicsScene())
        physics->AddBodiesInBulk(context);
}

void UpdatePhysicsPreSimulate(Scene& scene, const StepContext& context)
{
    if (Ref<PhysicsScene> physics = scene.GetPhysicsScene())
        physics->PreSimulate(context);
}

void UpdatePhysicsSimulate(Scene& scene, const StepContext& context)
{
    // The Ref is held in a local for the whole function, because the world is needed again after
    // the null test and the clock must start only when there is something to measure.
    Ref<PhysicsScene> physics = scene.GetPhysicsScene();
    if (!physics)
        return;
    const auto start = std::chrono::steady_clock::now();
    physics->Simulate(context);
    // Assigned, not added, so it holds the latest Simulate call alone. Without a world the early
    // return leaves the earlier value in place.
    scene.GetFrameTimes().PhysicsStepMs = MillisecondsSince(start);
}

void UpdatePhysicsStepEnd(Scene& scene, const StepContext& context)
{
    if (Ref<PhysicsScene> physics = scene.GetPhysicsScene())
        physics->StepEnd(context);
}

void UpdatePhysicsPostSimulate(Scene& scene, const StepContext& context)
{
    if (Ref<PhysicsScene> physics = scene.GetPhysicsScene())
        physics->PostSimulate(context);
}

// MuJoCo: the tasks of the settings' mode only.
void UpdateMujocoSyncFromEntities(Scene& scene, const StepContext&) { SceneMujoco::SyncFromEntities(scene); }
void UpdateMujocoPreStep(Scene& scene, const StepContext& context) { SceneMujoco::PreStep(scene, context); }
void UpdateMujocoApplyControl(Scene& scene, const StepContext& context) { SceneMujoco::ApplyControl(scene, context); }
void UpdateMujocoSimulate(Scene& scene, const StepContext& context) { SceneMujoco::Simulate(scene, context); }
void UpdateMujocoSyncToEntities(Scene& scene, const StepContext&) { SceneMujoco::SyncToEntities(scene); }
void UpdateMujocoSingleStep(Scene& scene, const StepContext& context) { SceneMujoco::SingleStep(scene, context); }
void UpdateMujocoSubsteps(Scene& scene, const StepContext& context) { SceneMujoco::Substeps(scene, context); }

// Returns the scene's own settings by reference, so a row reads the current values and not a copy
// from the time of registration.
const TimeTaskSettings& MujocoBlock(const SceneSettings& settings) { return settings.MujocoSettings; }

// The mode is a template argument so that each instance is a plain function that fits the row's
// function pointer, which could not carry a captured value. With Mode at 1, MujocoMode<1> answers
// true and MujocoMode<0> and MujocoMode<2> answer false.
template <int32_t Mode>
bool MujocoMode(const SceneSettings& settings)
{
    return settings.MujocoSettings.Mode == Mode;
}

// Fills in the settings block that the MuJoCo rows share and puts the arguments into the row's
// field order, where phase and priority come before the callback.
void AddMujocoRow(const char* name, TimeTaskCallback callback, bool (*mode)(const SceneSettings&), int32_t phase,
                  int32_t priority)
{
    SceneTaskRows::Add({name, MujocoBlock, phase, priority, callback, mode});
}

void AddTaskRows()
{
    using Rows = SceneTaskRows;
    const auto box2D = SettingsBlock<&SceneSettings::Box2DSettings>;
    // Both Box2D tasks share phase 2, so only their priorities, 100 and 200, tell the world update
    // and the transform sync apart.
    Rows::Add({"UpdateBox2DWorld", box2D, 2, 100, RunSceneMethod<&Scene::UpdateBox2DWorld>});
    Rows::Add({"SyncBox2DTransforms", box2D, 2, 200, RunSceneMethod<&Scene::SyncBox2DTransforms>});

    const auto jolt = SettingsBlock<&SceneSettings::JoltSettings>;
    // The five Jolt stages take phases 0 to 4, one each, all at priority 0. A stage moved to
    // another phase changes its place relative to the Box2D and MuJoCo rows too, since they use
    // the same phase numbers.
    Rows::Add({"UpdatePhysicsAddBodies", jolt, 0, 0, RunSceneFunction<UpdatePhysicsAddBodies>});
    Rows::Add({"UpdatePhysicsPreSimulate", jolt, 1, 0, RunSceneFunction<UpdatePhysicsPreSimulate>});
    Rows::Add({"UpdatePhysicsSimulate", jolt, 2, 0, RunSceneFunction<UpdatePhysicsSimulate>});
    Rows::Add({"UpdatePhysicsStepEnd", jolt, 3, 0, RunSceneFunction<UpdatePhysicsStepEnd>});
    Rows::Add({"UpdatePhysicsPostSimulate", jolt, 4, 0, RunSceneFunction<UpdatePhysicsPostSimulate>});

    // Mode 0 splits the step into five tasks over phases 0, 1, 2 and 4; the first two share phase
    // 0 and differ by priority, -100 against 0.
    AddMujocoRow("UpdateMujocoSyncFromEntities", RunSceneFunction<UpdateMujocoSyncFromEntities>, MujocoMode<0>, 0, -100);
    AddMujocoRow("UpdateMujocoPreStep", RunSceneFunction<UpdateMujocoPreStep>, MujocoMode<0>, 0, 0);
    AddMujocoRow("UpdateMujocoApplyControl", RunSceneFunction<UpdateMujocoApplyControl>, MujocoMode<0>, 1, 100);
    AddMujocoRow("UpdateMujocoSimulate", RunSceneFunction<UpdateMujocoSimulate>, MujocoMode<0>, 2, 0);
    AddMujocoRow("UpdateMujocoSyncToEntities", RunSceneFunction<UpdateMujocoSyncToEntities>, MujocoMode<0>, 4, 10);
    // Modes 1 and 2 each have a single task in phase 2, so a scene in one of these modes gets its
    // whole MuJoCo step from that one callback.
    AddMujocoRow("UpdateMujocoSingleStep", RunSceneFunction<UpdateMujocoSingleStep>, MujocoMode<1>, 2, 0);
    AddMujocoRow("UpdateMujocoSubsteps", RunSceneFunction<UpdateMujocoSubsteps>, MujocoMode<2>, 2, 0);
}

void AddListenerRows()
{
    using Hooks = SceneHooks;
    using Listeners = ScenePhysicsListeners;
    // Mesh colliders, like the 2D box and circle colliders below, have a construct row only;
    // bodies, character controllers and the MuJoCo scene component have a destroy row as well.
    Hooks::AddListenerRow({Hooks::ConstructSignal<MeshColliderComponent>, Listeners::OnMeshColliderConstruct});
    Hooks::AddListenerRow({Hooks::ConstructSignal<MujocoMeshColliderComponent>, SceneMujoco::OnMeshColliderConstruct});
    Hooks::AddListenerRow({Hooks::ConstructSignal<MujocoSceneComponent>, SceneMujoco::OnSceneComponentConstruct, false, true});
    Hooks::AddListenerRow({Hooks::DestroySignal<MujocoSceneComponent>, SceneMujoco::OnSceneComponentDestroy, false, true});
    Hooks::AddListenerRow({Hooks::ConstructSignal<RigidBody2DComponent>, Listeners::OnRigidBody2DConstruct, true});
    Hooks::AddListenerRow({Hooks::DestroySignal<RigidBody2DComponent>, Listeners::OnRigidBody2DDestroy, true});
    Hooks::AddListenerRow({Hooks::ConstructSignal<BoxCollider2DComponent>, Listeners::OnBoxCollider2DConstruct, true});
    Hooks::AddListenerRow({Hooks::ConstructSignal<CircleCollider2DComponent>, Listeners::OnCircleCollider2DConstruct, true});
    Hooks::AddListenerRow({Hooks::ConstructSignal<RigidBodyComponent>, Listeners::OnRigidBodyConstruct, true});
    Hooks::AddListenerRow({Hooks::DestroySignal<RigidBodyComponent>, Listeners::OnRigidBodyDestroy, true});
    Hooks::AddListenerRow({Hooks::ConstructSignal<CharacterControllerComponent>, Listeners::OnCharacterControllerConstruct, true});
    Hooks::AddListenerRow({Hooks::DestroySignal<CharacterControllerComponent>, Listeners::OnCharacterControllerDestroy, true});
}

} // namespace

// Has no guard against a second call, so running it once is up to the caller.
void ScenePhysicsHooks::Install()
{
    AddTaskRows();
    AddListenerRows();
    InstallDebugShapes();
}

} // namespace Tovin
