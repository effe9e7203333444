/*
 * Drives the C# script objects of a scene through their life: creation, per-phase update calls,
 * contact and graph events, and destruction. Each scene owns a ScriptStorage with the field
 * values, and each ScriptComponent holds the script ID and the handle of its managed instance, 0
 * meaning none. Install registers these functions with the scene, node graph and physics hooks,
 * and has to run before any scene's storage is asked for. Since managed methods can change the
 * scene while they run, the loops over script pools look components up again at each step.
 */
#include "Tovin/Script/SceneScripts.h"

#include <algorithm>

#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Physics/PhysicsScriptHooks.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/SceneTaskRows.h"
#include "Tovin/Script/CSharpObject.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

// Scripts may add or remove scripted entities while they run: the walk goes by index from the end of
// the smaller pool, re-reads it at every step, visits only entries present at the start and holds no
// component across a call.
template <typename Function>
void ForEachScriptedEntity(Scene& scene, Function&& function)
{
    scene.EnsureIdentityOrder();
    Pool<ScriptComponent>* scripts = scene.GetRegistry().FindStorage<ScriptComponent>();
    Pool<IDComponent>* ids = scene.GetRegistry().FindStorage<IDComponent>();
    if (!scripts || !ids)
        return;
    PoolBase* driver = scripts->Size() <= ids->Size() ? static_cast<PoolBase*>(scripts) : ids;
    // If 5 entities are present and the call at i = 5 removes three of them, the next i is min(4,
    // 2) = 2, so the index stays inside the shrunken pool.
    for (size_t i = driver->Size(); i > 0; i = std::min(i - 1, driver->Size())) {
        const EntityHandle handle = driver->At(i - 1);
        if (!scripts->Contains(handle) || !ids->Contains(handle))
            continue;
        function(Entity(handle, &scene));
    }
}

} // namespace

// Works in two passes, so that every script object of the first walk exists before the first
// "OnCreate" runs and may look for another entity's script. An entity with an invalid script is
// logged in the first pass and passed over silently in the second.
void SceneScripts::CreateInstances(Scene& scene)
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    ScriptStorage& storage = scene.GetScriptStorage();
    ForEachScriptedEntity(scene, [&](Entity entity) {
        const uint64_t scriptID = entity.GetComponent<ScriptComponent>().ScriptID;
        const UUID id = entity.GetUUID();
        if (!engine.IsValidScript(entity.GetDomain(), scriptID)) {
            TV_CONSOLE_LOG_ERROR("[Scripting] Entity '{}' (ID={}) has invalid script ID={}", entity.Name(),
                                 uint64_t(id), scriptID);
            return;
        }
        // The field storage must have been set up for the entity beforehand; it is not created
        // here, because Instantiate is handed the storage with the entity's field values.
        TV_CORE_VERIFY(storage.Contains(id), "Entity {} isn't in script storage", entity.Name());
        const uint64_t instance = engine.Instantiate(id, storage, uint64_t(id));
        // Looked up again instead of being held from above, since the pool may have changed during
        // Instantiate.
        entity.GetComponent<ScriptComponent>().ManagedInstance = instance;
    });
    ForEachScriptedEntity(scene, [&](Entity entity) {
        // A copy, not a reference: "OnCreate" may add scripted entities and move the component's
        // record.
        const ScriptComponent script = entity.GetComponent<ScriptComponent>();
        if (engine.IsValidScript(entity.GetDomain(), script.ScriptID))
            CSharpObject(script.ManagedInstance).Invoke("OnCreate");
    });
}

// Counterpart of CreateInstances, in a single pass: each script gets its "OnDestroy" while its
// instance still exists, and the instance is destroyed straight after. A script late in the walk
// can therefore find that the instances of others are already gone.
void SceneScripts::DestroyInstances(Scene& scene)
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    ScriptStorage& storage = scene.GetScriptStorage();
    ForEachScriptedEntity(scene, [&](Entity entity) {
        const ScriptComponent script = entity.GetComponent<ScriptComponent>();
        if (!engine.IsValidScript(entity.GetDomain(), script.ScriptID))
            return;
        const UUID id = entity.GetUUID();
        TV_CORE_VERIFY(storage.Contains(id));
        CSharpObject(script.ManagedInstance).Invoke("OnDestroy");
        engine.DestroyInstance(id, storage);
    });
}

// Script methods may add or remove scripted entities: the pool is re-read at every step and no
// record is held across a call.
void SceneScripts::InvokePhase(Scene& scene, const StepContext& context, const std::string& method, float* elapsedMs)
{
    // Both conditions must hold. On this return *elapsedMs is not written, so it keeps the time of
    // the last phase that ran.
    if (!scene.ShouldSimulate() || !scene.IsPlaying())
        return;
    // Scaled in double and narrowed last: a step of 16,666,667 ns becomes about 0.0166667 seconds.
    const float ts = float(double(context.StepNanoseconds) * 1e-9);
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    // Timed by the clock the time manager measures its frames with.
    const int64_t start = scene.GetTimeManager().ReadClock();

    // Comes ahead of the scripts, and also when the scene has no script pool at all.
    if (engine.HasManagedType("Tovin.Timer"))
        engine.InvokeStaticMethod("Tovin.Timer", "Internal_Tick", ts);

    if (Pool<ScriptComponent>* scripts = scene.GetRegistry().FindStorage<ScriptComponent>()) {
        for (size_t i = scripts->Size(); i > 0; i = std::min(i - 1, scripts->Size())) {
            Entity entity(scripts->At(i - 1), &scene);
            // Both values are copied out before the call, because the script may make the pool
            // move its records.
            const uint64_t scriptID = scripts->RecordAt(i - 1).ScriptID;
            const uint64_t instance = scripts->RecordAt(i - 1).ManagedInstance;
            // A valid script ID with no instance also fails this test and ends in the log below,
            // once per entity and phase call.
            if (engine.IsValidScript(entity.GetDomain(), scriptID) && instance) {
                engine.InvokeMethod(instance, method, ts);
                continue;
            }
            TV_CONSOLE_LOG_ERROR("[Scripting] Entity '{}' (ID={}) has invalid script ID={}", entity.Name(),
                                 uint64_t(entity.GetUUID()), scriptID);
        }
    }

    if (elapsedMs) {
        // The division cuts to whole microseconds before the change to milliseconds: 1,234,567 ns
        // gives 1234 and then 1.234 ms. The timer tick is included, as the clock was read before
        // it.
        const int64_t nanoseconds = scene.GetTimeManager().ReadClock() - start;
        *elapsedMs = float(nanoseconds / 1000) * 0.001f;
    }
}

// Reaches only entities with both a script and a rigid body, walking whichever pool is smaller. An
// entity without an instance is skipped without a log, unlike in InvokePhase.
void SceneScripts::InvokePhysicsUpdate(Scene& scene)
{
    Pool<ScriptComponent>* scripts = scene.GetRegistry().FindStorage<ScriptComponent>();
    Pool<RigidBodyComponent>* bodies = scene.GetRegistry().FindStorage<RigidBodyComponent>();
    if (!scripts || !bodies)
        return;
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    PoolBase* driver = scripts->Size() <= bodies->Size() ? static_cast<PoolBase*>(scripts) : bodies;
    for (size_t i = driver->Size(); i > 0; i = std::min(i - 1, driver->Size())) {
        const EntityHandle handle = driver->At(i - 1);
        // Fetched anew at each step and not touched after Invoke, which may move or remove the
        // record.
        const ScriptComponent* script = scripts->TryGet(handle);
        if (!script || !bodies->Contains(handle) || !script->ManagedInstance)
            continue;
        Entity entity(handle, &scene);
        if (engine.IsValidScript(entity.GetDomain(), script->ScriptID))
            CSharpObject(script->ManagedInstance).Invoke("OnPhysicsUpdate", 0.0f);
    }
}

// Does nothing unless the scene's settings enable free stepping. Both hooks keep the scene's
// address, so the scene must stay where it is for as long as they are registered.
void SceneScripts::AddFreeStepHooks(Scene& scene)
{
    if (!scene.GetSettings().FreeStepEnabled)
        return;
    scene.GetTimeManager().AddFrameHook(Scene::FreePreUpdateHook{&scene}, 0, 0);
    scene.GetTimeManager().AddFrameHook(Scene::FreePostUpdateHook{&scene}, 1, 0);
}

// Tells an entity's script first and then, if asked, its descendants, depth first, so a parent
// hears of the destruction before its children. With withDescendants set, the entity must have a
// RelationshipComponent.
void SceneScripts::NotifyDestruction(Scene& scene, Entity entity, bool withDescendants)
{
    if (const ScriptComponent* script = entity.TryGetComponent<ScriptComponent>(); script && script->ManagedInstance)
        ScriptEngine::GetInstance().InvokeMethod(script->ManagedInstance, "OnDestroyInternal");
    if (!withDescendants)
        return;
    // The component is fetched again for the size and for each child, because a script told of its
    // destruction may alter the hierarchy. A child ID that resolves to no entity is passed over.
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        Entity child = scene.TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]);
        if (child.IsValid())
            NotifyDestruction(scene, child, true);
    }
}

// Runs when a ScriptComponent is being destroyed, and reads both that component and the
// IDComponent, so both must still be readable when the signal arrives. An entity that has no field
// storage is left alone.
void SceneScripts::OnComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    const UUID id = entity.GetComponent<IDComponent>().ID;
    if (scene->GetScriptStorage().Contains(id))
        scene->GetScriptStorage().ShutdownEntityStorage(entity.GetComponent<ScriptComponent>().ScriptID, id);
}

// Reached through the frame hook that AddFreeStepHooks registers, and still subject to the playing
// and simulating test in InvokePhase.
void Scene::FreePreUpdateHook::operator()(const StepContext& context) const
{
    Owner->InvokeScriptPhase(context, "OnFreePreUpdate", "Scene::FreePreUpdate");
}

void Scene::FreePostUpdateHook::operator()(const StepContext& context) const
{
    Owner->InvokeScriptPhase(context, "OnFreePostUpdate", "Scene::FreePostUpdate");
}

void Scene::InvokeScriptPhase(const StepContext& context, const std::string& method, const char*, float* elapsedMs)
{
    SceneScripts::InvokePhase(*this, context, method, elapsedMs);
}

// Start-up ----------------------------------------------------------------------------------------

namespace {

void UpdateScriptsOnPreUpdate(Scene& scene, const StepContext& context)
{
    scene.InvokeScriptPhase(context, "OnPreUpdate", "Scene::OnPreUpdate");
}

void UpdateScriptsOnUpdate(Scene& scene, const StepContext& context)
{
    // InvokePhase writes the milliseconds spent straight into the scene's frame times.
    scene.InvokeScriptPhase(context, "OnUpdate", "Scene::OnUpdate", &scene.GetFrameTimes().ScriptUpdateMs);
}

// Not through InvokeScriptPhase: no flags, no timer tick, no log, and always 0.0 as the argument.
void UpdateScriptsOnPhysicsUpdate(Scene& scene, const StepContext&) { SceneScripts::InvokePhysicsUpdate(scene); }

void UpdateScriptsOnPostUpdate(Scene& scene, const StepContext& context)
{
    scene.InvokeScriptPhase(context, "OnPostUpdate", "Scene::OnPostUpdate");
}

void UpdateScriptsOnLateUpdate(Scene& scene, const StepContext& context)
{
    scene.InvokeScriptPhase(context, "OnLateUpdate", "Scene::OnLateUpdate", &scene.GetFrameTimes().ScriptLateUpdateMs);
    // Follows the late scripts, so work they queue can be run in the same step. It also runs when
    // InvokePhase returned early, since that test lies inside the call above.
    scene.RunPostUpdateQueue();
}

// The two event functions below fetch the ScriptComponent without checking for it, so this must be
// true of an entity before either is called.
bool HasLiveScript(Entity entity)
{
    const ScriptComponent* script = entity.TryGetComponent<ScriptComponent>();
    return script && script->ManagedInstance &&
           ScriptEngine::GetInstance().IsValidScript(entity.GetDomain(), script->ScriptID);
}

void AnimationEvent(Entity entity, const GraphEvent& event)
{
    CSharpObject(entity.GetComponent<ScriptComponent>().ManagedInstance).Invoke("OnAnimationEventInternal", event);
}

void RobotControllerEvent(Entity entity, const GraphEvent& event)
{
    CSharpObject(entity.GetComponent<ScriptComponent>().ManagedInstance)
        .Invoke("OnRobotControllerEventInternal", event);
}

// The scene's field values live as long as the scene.
struct ScriptRecord : SceneSystemRecord {
    ScriptStorage Storage;
};

// The index under which each scene keeps its ScriptRecord. Install sets it, and GetScriptStorage
// uses it to find the record.
size_t s_Slot = 0;

std::unique_ptr<SceneSystemRecord> MakeRecord(Scene&) { return std::make_unique<ScriptRecord>(); }

// The copy gets its own field storage; Entity fields naming the instantiated tree then name the copies, and
// a running scene makes the script object and calls "OnCreate".
void StartPrefabScript(PrefabManager& prefabs, Entity entity, Entity source)
{
    Scene& scene = *prefabs.GetScene();
    const UUID id = entity.GetUUID();
    const uint64_t scriptID = entity.GetComponent<ScriptComponent>().ScriptID;
    ScriptStorage& storage = scene.GetScriptStorage();
    storage.InitializeEntityStorage(scriptID, id);
    ScriptStorage& sourceStorage = source.GetScene()->GetScriptStorage();
    // A source without storage is no error: the new entity then keeps what InitializeEntityStorage
    // gave it.
    if (sourceStorage.Contains(source.GetUUID()))
        sourceStorage.CopyEntityStorage(source.GetUUID(), id, storage);
    if (auto it = storage.EntityStorage.find(id); it != storage.EntityStorage.end()) {
        for (auto& [fieldID, field] : it->second.Fields) {
            if (field.Type != DataType::Entity)
                continue;
            // An Entity takes 8 bytes, so an array field of 24 bytes gives 3 passes, an empty
            // array none and a single value one.
            const uint32_t count = field.IsArray() ? uint32_t(field.GetLength()) : 1;
            for (uint32_t i = 0; i < count; i++) {
                const uint64_t named = field.IsArray() ? field.GetValue<uint64_t>(i) : field.GetValue<uint64_t>();
                const uint64_t copied = prefabs.CopyOf(named);
                if (field.IsArray())
                    field.SetValue(i, copied);
                else
                    field.SetValue(copied);
            }
        }
    }

    ScriptEngine& engine = ScriptEngine::GetMutable();
    // A scene that is not playing stops here, with its field values ready but no script object.
    // The domain tested is that of the source entity, not of the copy.
    if (!scene.IsPlaying() || !engine.IsValidScript(source.GetDomain(), scriptID))
        return;
    // Comes after the loop above, so that "OnCreate" sees the remapped Entity fields rather than
    // the IDs of the source.
    const uint64_t instance = engine.Instantiate(id, storage, uint64_t(id));
    // Stored before "OnCreate", so that anything the script triggers there already finds its
    // instance through the component.
    entity.GetComponent<ScriptComponent>().ManagedInstance = instance;
    CSharpObject(instance).Invoke("OnCreate");
}

Scene* ScriptScene() { return ScriptEngine::GetInstance().GetSceneContext().Raw(); }

// Makes its own checks, unlike the graph event functions: a contact of an entity without a valid
// script or an instance is dropped silently. The method name comes from the physics side.
void DeliverContact(Entity entity, UUID other, const char* method)
{
    const ScriptComponent* script = entity.TryGetComponent<ScriptComponent>();
    if (!script || !ScriptEngine::GetInstance().IsValidScript(entity.GetDomain(), script->ScriptID) ||
        !script->ManagedInstance)
        return;
    CSharpObject(script->ManagedInstance).Invoke(method, other);
}

} // namespace

ScriptStorage& Scene::GetScriptStorage() { return GetSystemRecord<ScriptRecord>(s_Slot).Storage; }

// Start-up entry that connects everything above. The storage slot comes first, then one task row
// per update phase, each tied to its own settings block, and last the callbacks for destruction,
// prefabs, graphs and physics.
void SceneScripts::Install()
{
    s_Slot = SceneHooks::AddRecordMaker(MakeRecord);
    using Rows = SceneTaskRows;
    Rows::Add({"UpdateScriptsOnPreUpdate", SettingsBlock<&SceneSettings::OnPreUpdateSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateScriptsOnPreUpdate>});
    Rows::Add({"UpdateScriptsOnUpdate", SettingsBlock<&SceneSettings::OnUpdateSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateScriptsOnUpdate>});
    Rows::Add({"UpdateScriptsOnPhysicsUpdate", SettingsBlock<&SceneSettings::OnPhysicsUpdateSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateScriptsOnPhysicsUpdate>});
    Rows::Add({"UpdateScriptsOnPostUpdate", SettingsBlock<&SceneSettings::OnPostUpdateSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateScriptsOnPostUpdate>});
    Rows::Add({"UpdateScriptsOnLateUpdate", SettingsBlock<&SceneSettings::OnLateUpdateSettings>, Rows::BlockPhase, 0,
               RunSceneFunction<UpdateScriptsOnLateUpdate>});
    // Two separate signals: this one releases field storage when the component goes, while the
    // next lets scripts react to the destruction of their entity.
    SceneHooks::AddListenerRow({SceneHooks::DestroySignal<ScriptComponent>, OnComponentDestroy});
    SceneHooks::AddEntityDestroying(NotifyDestruction);
    SceneHooks::SetPrefabScriptStart(StartPrefabScript);
    // The functions are matched by position, so their order must follow the members of the
    // receiving struct.
    SceneGraphHooks::SetScriptSide({HasLiveScript, AnimationEvent, RobotControllerEvent});
    PhysicsScriptHooks::SetScriptSide({ScriptScene, DeliverContact});
}

} // namespace Tovin
