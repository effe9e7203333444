/*
 * Starts and stops the play state of a scene and builds the settings for convex decomposition.
 * Starting brings up 2D physics, physics, audio and then the scripts; stopping takes them down in
 * the opposite order, so scripts can still use the other systems in their last call. Lifecycle
 * events are dispatched at both ends of each. The physics world is held by a component on
 * m_SceneEntity, and scripts are reached through ForEachScriptedEntity.
 */
#include <algorithm>

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Core/Application.h"
#include "Tovin/Core/ExternalActionGate.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/ConvexDecompositionSettings.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneEvent.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Script/CSharpObject.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

// To the application when there is one; dropped otherwise. The event holds the scene until it returns.
template <typename T>
void DispatchSceneEvent(Scene* scene)
{
    if (!Application::HasInstance())
        return;
    T event{Ref<Scene>(scene)};
    Application::Get().OnEvent(event);
}

} // namespace

// Scripts may add or remove scripted entities while they run: the walk goes by index from the end of
// the smaller pool, re-reads it at every step, visits only entries present at the start and holds no
// component across a call.
template <typename Function>
void Scene::ForEachScriptedEntity(Function&& function)
{
    // Comes before the walk because the order of the visits follows the order of the pools.
    EnsureIdentityOrder();
    Pool<ScriptComponent>* scripts = m_Registry.FindStorage<ScriptComponent>();
    Pool<IDComponent>* ids = m_Registry.FindStorage<IDComponent>();
    if (!scripts || !ids)
        return;
    PoolBase* driver = scripts->Size() <= ids->Size() ? static_cast<PoolBase*>(scripts) : ids;
    // The clamp handles removals during a call. With 5 entries, if the call for index 4 removes 3
    // of them, i becomes min(4, 2) = 2 and the walk goes on at index 1 instead of reading past the
    // end.
    for (size_t i = driver->Size(); i > 0; i = std::min(i - 1, driver->Size())) {
        const EntityHandle handle = driver->At(i - 1);
        if (!scripts->Contains(handle) || !ids->Contains(handle))
            continue;
        function(Entity(handle, this));
    }
}

void Scene::OnRuntimeStart()
{
    TV_CORE_INFO_TAG("Scene", "Starting scene {}", m_Name);
    TV_CONSOLE_LOG_WARN("OnRuntimeStart Called");
    BindOnRuntimeStartCallbacks();
    BakeMujocoInstances();
    // Set before the pre-start event, so its handlers already see a playing scene.
    m_IsPlaying = true;
    m_ShouldSimulate = true;
    MiniAudioEngine::SetSceneContext(Ref<Scene>(this));
    DispatchSceneEvent<ScenePreStartEvent>(this);

    OnPhysics2DStart();
    OnPhysicsStart();
    SceneAudio::OnRuntimePlaying(m_SceneID);

    ScriptEngine& engine = ScriptEngine::GetMutable();
    engine.SetSceneContext(Ref<Scene>(this));
    ForEachScriptedEntity([&](Entity entity) {
        const uint64_t scriptID = entity.GetComponent<ScriptComponent>().ScriptID;
        const UUID id = entity.GetUUID();
        // An invalid script is logged and skipped; the rest of the scene still starts.
        if (!engine.IsValidScript(entity.GetDomain(), scriptID)) {
            TV_CONSOLE_LOG_ERROR("[Scripting] Entity '{}' (ID={}) has invalid script ID={}", entity.Name(),
                                 uint64_t(id), scriptID);
            return;
        }
        TV_CORE_VERIFY(m_ScriptStorage.Contains(id), "Entity {} isn't in script storage", entity.Name());
        const uint64_t instance = engine.Instantiate(id, m_ScriptStorage, uint64_t(id));
        // The component is fetched only after Instantiate returns, since running script code may
        // move its record.
        entity.GetComponent<ScriptComponent>().ManagedInstance = instance;
    });
    // A second walk, so the instances from the first one exist before any OnCreate runs and a
    // script can reach another entity's script there. Invalid scripts were reported above and are
    // skipped silently.
    ForEachScriptedEntity([&](Entity entity) {
        // A copy, because OnCreate may add or remove components and leave a reference dangling.
        const ScriptComponent script = entity.GetComponent<ScriptComponent>();
        if (engine.IsValidScript(entity.GetDomain(), script.ScriptID))
            CSharpObject(script.ManagedInstance).Invoke("OnCreate");
    });

    if (Ref<PhysicsScene> physics = GetPhysicsScene())
        physics->AddBodiesInBulk(StepContext{});
    DispatchSceneEvent<ScenePostStartEvent>(this);
}

void Scene::OnRuntimeStop()
{
    ExternalActionGate::SetActive(false);
    // Handlers of this event still find the scripts, physics and audio in place and the scene
    // marked as playing.
    DispatchSceneEvent<ScenePreStopEvent>(this);
    m_Observer->StopSession();
    if (m_StepCapture)
        m_StepCapture->Reset();

    ScriptEngine& engine = ScriptEngine::GetMutable();
    ForEachScriptedEntity([&](Entity entity) {
        const ScriptComponent script = entity.GetComponent<ScriptComponent>();
        if (!engine.IsValidScript(entity.GetDomain(), script.ScriptID))
            return;
        const UUID id = entity.GetUUID();
        TV_CORE_VERIFY(m_ScriptStorage.Contains(id));
        // OnDestroy needs the managed instance, so it is invoked before the instance is destroyed.
        CSharpObject(script.ManagedInstance).Invoke("OnDestroy");
        engine.DestroyInstance(id, m_ScriptStorage);
    });

    SceneAudio::OnRuntimeStop();
    OnPhysicsStop();
    OnPhysics2DStop();
    m_IsPlaying = false;
    m_ShouldSimulate = false;
    DispatchSceneEvent<ScenePostStopEvent>(this);
}

void Scene::OnUpdateRuntime(Timestep ts) { m_TimeManager.Update(ts); }

// Passes the request to the registered callback; without one the request is dropped with a
// warning.
void Scene::OnSceneTransition(AssetHandle scene)
{
    if (m_OnSceneTransitionCallback)
        m_OnSceneTransitionCallback(scene);
    else
        TV_CORE_WARN("Cannot transition scene - no callback set!");
}

// Without a physics back end (no active project) the scene plays without a physics world.
void Scene::OnPhysicsStart()
{
    if (Ref<PhysicsScene> physics = PhysicsSystem::CreatePhysicsScene(this))
        m_Registry.Emplace<PhysicsSceneComponent>(m_SceneEntity, PhysicsSceneComponent{physics});
}

void Scene::OnPhysicsStop()
{
    // Null if OnPhysicsStart got no physics scene, in which case there is nothing to stop.
    PhysicsSceneComponent* component = m_Registry.TryGet<PhysicsSceneComponent>(m_SceneEntity);
    if (!component)
        return;
    // Destroyed explicitly, because other references may keep the object alive after the component
    // lets go of it.
    if (component->PhysicsScene)
        component->PhysicsScene->Destroy();
    component->PhysicsScene = nullptr;
    m_Registry.Remove<PhysicsSceneComponent>(m_SceneEntity);
}

// Merges an entity's own decomposition values with the scene-wide MuJoCo settings: the hull
// parameters come from the component, while the scene supplies the limits and the remaining solver
// options.
ConvexDecompositionSettings Scene::MakeConvexDecompositionSettings(const PhysicsDecompositionComponent& component,
                                                                   const SceneSettings& settings, bool force)
{
    const MujocoTaskSettings& mujoco = settings.MujocoSettings;
    ConvexDecompositionSettings result;
    // The component's backend counts only if its override flag is set; otherwise the scene's
    // default is used.
    result.Backend = component.ConvexBackendOverride ? component.ConvexBackend : mujoco.DefaultBackend;
    result.MaxHulls = component.ConvexMaxHulls;
    result.MaxVerticesPerHull = component.ConvexMaxVerticesPerHull;
    result.Padding = component.ConvexPadding;
    result.MinOccupancy = component.ConvexMinOccupancy;
    result.AutoSubdivisions = component.ConvexAutoSubdivisions;
    result.UseCache = true;
    result.ForceRebuild = force || component.RuntimeState[0] != 0; // RuntimeState[0]: needs a rebake
    result.DetailRegions = component.ConvexDetailRegions;
    // The scene's maximum is only an upper limit: with a maximum of 0.5, a component value of 0.8
    // becomes 0.5 and 0.2 stays 0.2. The voxel resolution is capped in the same way.
    result.Threshold = std::min(mujoco.MaxThreshold, component.ConvexThreshold);
    result.VoxelResolution = std::min(mujoco.MaxVoxelResolution, component.ConvexVoxelResolution);
    result.VHACDMaxVerticesPerHull = mujoco.VHACDMaxVerticesPerHull;
    result.VolumeErrorPct = mujoco.VolumeErrorPct;
    result.MaxRecursionDepth = mujoco.MaxRecursionDepth;
    result.VHACDInternalThreading = mujoco.VHACDInternalThreading;
    result.ConcurrentBaking = mujoco.ConcurrentBaking;
    return result;
}

} // namespace Tovin
