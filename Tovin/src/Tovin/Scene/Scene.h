#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/TimeManager.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/EntityIDMap.h"
#include "Tovin/Scene/GraphEvent.h"
#include "Tovin/Scene/LightEnvironment.h"
#include "Tovin/Scene/PrefabManager.h"
#include "Tovin/Scene/Registry/Registry.h"
#include "Tovin/Scene/SceneHooks.h"

namespace Tovin {

struct SceneSettings;
class PhysicsScene;
class Prefab;
class Renderer2D;
struct ConvexDecompositionSettings;
struct PhysicsDecompositionComponent;
struct MujocoCompileProgress;
class MeshSource;
class SceneRenderer;
class ScriptStorage;
class Skeleton;

// A MuJoCo scene root of the running scene and the live instance its component owns.
struct MujocoInstanceRecord {
    Entity Root;
    MujocoSceneInstance* Instance = nullptr; // owned by the root's MujocoSceneComponent
};

// A memory-only asset released by the scene, kept alive until the renderer can no longer use it.
struct DeferredAssetRelease {
    AssetHandle Handle;
    uint64_t ReleaseFrame; // debug frame counter value at which the reference is dropped
    Ref<Tovin::Asset> Asset;
};

// One world: its entity registry, the UUID -> entity map, a scene entity carrying scene-wide
// runtime state, the settings and the time manager its tasks run on. Created, used and destroyed
// on the main thread; destroyed when its last Ref goes.
//
// The scene is the model its systems stand on: it includes none of them. Members that drive a system
// (physics, MuJoCo, scripts, graphs, bones, drawing, start and stop) are declared here for the scene's
// callers and defined in the system that owns them, next to each comment's file; the systems reach the
// scene through SceneHooks and SceneTaskRows.
class Scene : public Asset {
public:
    // initialize: connect the component listeners and add the "Robot" and "Capture" runners.
    Scene(const std::string& name = "UntitledScene", bool isEditorScene = false, bool initialize = true);
    ~Scene() override;

    static AssetType GetStaticType() { return AssetType::Scene; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    void OnDependencyUpdated(AssetHandle) override {}

    // The live scene of that UUID, or null.
    static Ref<Scene> GetScene(UUID sceneID);

    void OnViewportResize(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
    uint32_t GetViewportWidth() const { return m_ViewportRight - m_ViewportLeft; }
    uint32_t GetViewportHeight() const { return m_ViewportBottom - m_ViewportTop; }

    // The scene entity's physics scene; null while the scene is not playing.
    Ref<PhysicsScene> GetPhysicsScene() const;

    template <typename T>
    RegistryView<T> GetAllEntitiesWith()
    {
        EnsureIdentityOrder();
        return m_Registry.View<T>();
    }

    // Orders the identity pool by the registry handle mapped for each UUID (unsigned), so a
    // reused slot (higher version) sorts after every entity of a lower version. While every identity
    // maps to its own entity (the usual case) this is a pass over the pool's handles.
    void SortEntities();
    // Creation and destruction only mark the identity order stale; the walks that follow that order
    // (GetAllEntitiesWith, the script phases, the destructor) sort first, once for any number of
    // changes in between.
    void EnsureIdentityOrder()
    {
        if (m_IdentityOrderStale)
            SortEntities();
    }

    // Entity creation gives an IDComponent, a DomainComponent, an identity transform, a TagComponent
    // only for a non-empty name, and a RelationshipComponent; the entity enters the UUID map.
    Entity CreateEntity(const std::string& name = "");
    Entity CreateChildEntity(Entity parent, const std::string& name = "");
    // For readers of stored entities, which sort once at the end. A UUID already mapped to a live
    // entity is taken over by the new one, with a warning.
    Entity CreateEntityWithID(UUID id, EntityDomain domain, const std::string& name = "", bool sort = true);
    // Null values keep the prefab's own; rotation is Euler angles in radians.
    Entity Instantiate(const Ref<Prefab>& prefab, const glm::vec3* translation = nullptr,
                       const glm::vec3* rotation = nullptr, const glm::vec3* scale = nullptr);
    Entity InstantiateChild(const Ref<Prefab>& prefab, Entity parent, const glm::vec3* translation = nullptr,
                            const glm::vec3* rotation = nullptr, const glm::vec3* scale = nullptr);

    // first: the outermost call, which notifies the subtree's scripts ("OnDestroyInternal", parent
    // before children) and unlinks the entity from its parent. excludeChildren leaves the children
    // alive with a ParentHandle that no longer resolves. An invalid entity is ignored.
    void DestroyEntity(Entity entity, bool excludeChildren = false, bool first = true);
    void DestroyEntityByUUID(UUID id, bool excludeChildren = false, bool first = true);
    // Deferred destruction for scripts and tasks, which may be walking the registry: queued until
    // RunPostUpdateQueue. An entity destroyed meanwhile is skipped then.
    void SubmitToDestroyEntity(Entity entity);
    struct DeferredDestroy {
        Scene* Owner;
        Entity Target;
        void operator()() const { Owner->DestroyEntity(Target, false, true); }
    };
    // Runs the functions queued when the run starts; those queued meanwhile wait for the next run.
    void RunPostUpdateQueue();

    // Fatal for a UUID the scene does not know.
    Entity GetEntityWithUUID(UUID id) const;
    Entity TryGetEntityWithUUID(UUID id) const { return m_EntityIDMap.Get(id); }
    // The last entity of the tag pool with exactly this tag, or null.
    Entity FindEntityByTag(const std::string& tag);
    // Depth first, the entity itself before its children.
    Entity FindChildEntityWithName(Entity entity, const std::string& name);
    // The last primary camera of the camera pool, or null.
    Entity GetMainCameraEntity();

    // Nothing at all when the parent does not resolve. convertToWorldSpace keeps the world transform.
    void UnparentEntity(Entity entity, bool convertToWorldSpace = true);

    // A copy of the local transform with the world translation, rotation and scale; its Euler angles
    // stay continuous with the local ones.
    TransformComponent GetWorldSpaceTransform(Entity entity);
    glm::mat4 GetWorldSpaceTransformMatrix(Entity entity);
    void SetWorldSpaceTransform(Entity entity, const TransformComponent& world);
    // Rewrites a transform that holds a world pose (physics write-back) relative to the parent.
    void ConvertToLocalSpace(Entity entity);

    // Bones, forwarded to SceneBones (Renderer/SceneBones.h).
    void BuildBoneEntityIds(Entity entity);
    void BuildMeshBoneEntityIds(Entity entity, Entity root);
    void BuildAnimationBoneEntityIds(Entity entity, Entity root);
    std::vector<glm::mat4> GetModelSpaceBoneTransforms(const std::vector<UUID>& boneEntityIds,
                                                       const Ref<MeshSource>& meshSource);
    std::vector<UUID> FindBoneEntityIds(Entity start, Entity root, const Skeleton* skeleton);
    glm::mat3 GetBonesRootRotationScale(Entity top, const std::vector<UUID>& boneEntityIds);
    // Debug drawing, forwarded to SceneDebugDraw (Renderer/SceneRenderer/SceneDebugDraw.h).
    void DrawSelectedSkeletons(const Ref<SceneRenderer>& renderer);
    bool DrawSkeletonBones(const Ref<SceneRenderer>& renderer, Entity entity, std::unordered_set<UUID> visited);
    void DrawPhysics2DColliders(const Ref<SceneRenderer>& renderer, const Ref<Renderer2D>& renderer2D);
    // Physics debug meshes of the Jolt colliders, when the renderer's options show them.
    void DrawPhysicsColliders(const Ref<SceneRenderer>& renderer);
    // Advances the deferred asset release list (whatever the options), then the MuJoCo debug geometry when
    // the options show it.
    void DrawMujocoColliders(const Ref<SceneRenderer>& renderer, bool runtimeMode);

    // Rendering (Renderer/SceneRenderer/ScenePrepare.cpp): draws the running scene through its last
    // primary camera, or warns "Scene {name} has no active camera" and draws nothing.
    void OnRenderRuntime(const Ref<SceneRenderer>& renderer);

    // Hierarchy queries: only the entity's own subtree is searched, depth first, children in order.
    template <typename T>
    Entity FindDescendantWithComponent(Entity entity);
    // The mesh of the first MeshComponent holder when that mesh loads, else 0.
    AssetHandle FindMeshInSubtree(Entity entity);
    // A prefab copy starts sharing its source's graph instance: these give the destination an instance of its
    // own (the motion graph only where a MuJoCo instance serves it) and copy the source's input values by id.
    void CopyAnimationGraphInputs(Entity destination, Entity source);
    void CopyRobotControllerGraphInputs(Entity destination, Entity source);
    // The mesh that animates the entity: the first loading MeshComponent mesh of its subtree, else of its
    // nearest ancestor that has one; 0 when there is none.
    AssetHandle GetAnimatedMeshHandle(Entity entity);
    // MuJoCo scene instances, forwarded to SceneMujoco (Physics/SceneMujoco.h).
    Ref<MujocoSceneInstance> GetMujocoSceneInstance(Entity entity);
    void CreateMujocoSceneInstance(Entity entity, MujocoCompileProgress* progress);
    void CreateMujocoSceneInstance(Entity entity, MujocoCompileProgress* progress, const glm::mat4& rootTransform);

    // Free-step frame hooks: run a script method once per frame, before and after the frame's fixed
    // steps, whatever the number of steps. They hold their scene, which outlives its time manager.
    struct FreePreUpdateHook {
        Scene* Owner;
        void operator()(const StepContext& context) const;
    };
    struct FreePostUpdateHook {
        Scene* Owner;
        void operator()(const StepContext& context) const;
    };

    // Forwarded to SceneScripts (Script/SceneScripts.h), as are the script parts of start, stop and destruction.
    void InvokeScriptPhase(const StepContext& context, const std::string& method, const char* label,
                           float* elapsedMs = nullptr);

    // Runtime (SceneRuntime/SceneRuntime.cpp): start binds the tasks, makes the worlds and the script instances and
    // announces itself with ScenePreStartEvent / ScenePostStartEvent; stop undoes it in reverse.
    void OnRuntimeStart();
    void OnRuntimeStop();
    // Runs the bound tasks through the time manager.
    void OnUpdateRuntime(Timestep ts);
    void OnSceneTransition(AssetHandle scene);
    // Forwarded to SceneMujoco (Physics/SceneMujoco.h), as are the UpdateMujoco task bodies.
    void BakeMujocoInstances();
    static ConvexDecompositionSettings MakeConvexDecompositionSettings(const PhysicsDecompositionComponent& component,
                                                                       const SceneSettings& settings, bool force);
    // The durations the frame loop shows, in ms, written by the task bodies that take them.
    struct FrameTimes {
        float ScriptUpdateMs = 0.0f;     // "OnUpdate" scripts
        float ScriptLateUpdateMs = 0.0f; // "OnLateUpdate" scripts
        float PhysicsStepMs = 0.0f;      // the physics step
    };
    FrameTimes& GetFrameTimes() { return m_FrameTimes; }
    float GetScriptUpdateTimeMs() const { return m_FrameTimes.ScriptUpdateMs; }
    float GetPhysicsStepTimeMs() const { return m_FrameTimes.PhysicsStepMs; }

    // The name of a bound task body ("UpdateBox2DWorld", ...), or null for another callback; the bodies
    // are the rows the systems add to SceneTaskRows (SceneRuntime/SceneTaskBinding.cpp).
    static const char* GetBoundTaskName(TimeTaskCallback callback);

    // Robot controllers and animation graphs, per step (NodeGraph/SceneGraphs.cpp); the scene writer calls them
    // with runtime false, which poses the robots and bones without root motion or script events. Graph
    // events not routed to a script go to the sink, or are dropped without one.
    using GraphEventSink = std::function<void(Entity entity, const GraphEvent& event)>;
    void UpdateRobotControllers(const StepContext& context, bool runtime, const GraphEventSink* sink);
    void UpdateAnimation(const StepContext& context, bool runtime, const GraphEventSink* sink);
    // Hand one graph event to the entity's script ("OnAnimationEventInternal",
    // "OnRobotControllerEventInternal"); fatal when the entity has no script instance.
    void OnAnimationGraphEvent(Entity entity, const GraphEvent& event);
    void OnRobotControllerEvent(Entity entity, const GraphEvent& event);
    // The robot-controller warnings (joint out of range, high velocity) are given once per process;
    // this makes each due again.
    static void ResetRobotControllerReports();

    // The 2D physics world (Physics/ScenePhysics2D.cpp): made at start on the scene entity, with a body for
    // every RigidBody2DComponent and a fixture for each box or circle collider of such an entity.
    void OnPhysics2DStart();
    void OnPhysics2DStop();
    // Bound tasks: step the world, then copy the body poses into the transforms.
    void UpdateBox2DWorld(const StepContext& context);
    void SyncBox2DTransforms(const StepContext& context);
    // The running scene's 2D world, or null.
    b2World* GetBox2DWorld();

    // Unloads a valid handle from the asset manager and keeps the asset alive for the frames in
    // flight plus two more debug frames. Process-wide; main thread only.
    static void ReleaseAssetDeferred(AssetHandle handle);
    static const std::vector<DeferredAssetRelease>& GetDeferredAssetReleases();
    // Adds one to the debug frame counter, then drops the entries whose release frame has come.
    static void AdvanceDeferredAssetReleases();
    static uint64_t GetDebugFrameCounter();

    UUID GetUUID() const { return m_SceneID; }
    Entity GetSceneEntity() { return Entity(m_SceneEntity, this); }
    Registry& GetRegistry() { return m_Registry; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    bool IsEditorScene() const { return m_IsEditorScene; }
    // FNV-1a of the scene text last read from or written to a file; 0 for a new scene.
    uint64_t GetLastSerializedHash() const { return m_LastSerializedHash; }
    void SetLastSerializedHash(uint64_t hash) { m_LastSerializedHash = hash; }
    bool IsPlaying() const { return m_IsPlaying; }
    bool ShouldSimulate() const { return m_ShouldSimulate; }
    // 1 for a new scene; scripts set it, nothing checks its range.
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    TimeManager& GetTimeManager() { return m_TimeManager; }
    SceneSettings& GetSettings() { return *m_Settings; }
    PrefabManager& GetPrefabManager() { return *m_PrefabManager; }
    // The scripts' field values, kept in the script system's record of the scene (Script/SceneScripts.cpp).
    ScriptStorage& GetScriptStorage();
    // Writing through this makes the next SortEntities check every identity against the map, and ends
    // every cached look-up of the registry's stamp.
    EntityIDMap& GetEntityMap()
    {
        m_EntityMapDiverged = true;
        m_Registry.Touch();
        return m_EntityIDMap;
    }
    const EntityIDMap& GetEntityMap() const { return m_EntityIDMap; }
    std::vector<MujocoInstanceRecord>& GetMujocoSceneInstances() { return m_MujocoSceneInstances; }
    LightEnvironment& GetLightEnvironment() { return m_LightEnvironment; }
    // A system's record of this scene, by the slot SceneHooks::AddRecordMaker gave it.
    template <typename T>
    T& GetSystemRecord(size_t slot)
    {
        return static_cast<T&>(*m_SystemRecords[slot]);
    }

    void SetSceneTransitionCallback(std::function<void(AssetHandle)> callback)
    {
        m_OnSceneTransitionCallback = std::move(callback);
    }
    void SetEntityDestroyedCallback(std::function<void(Entity)> callback)
    {
        m_OnEntityDestroyedCallback = std::move(callback);
    }

private:
    // Binds every enabled task block of the settings to the time manager, replacing what an earlier
    // start bound.
    void BindOnRuntimeStartCallbacks();
    void OnPhysicsStart();
    void OnPhysicsStop();

    // The component listeners: the scene's own and the systems' (SceneListeners.cpp).
    void ConnectComponentListeners();
    void DisconnectComponentListeners();
    void DestroyEntity(Entity entity, bool excludeChildren, bool first, bool sort);
    void EnterEntity(UUID id, Entity entity);

    // Component listener, called as listener(scene, registry, entity).
    static void OnPrefabComponentDestroy(Scene* scene, Registry& registry, EntityHandle entity);

    friend class Entity;
    friend class SceneTestAccess; // tests set the runtime flags without a running scene

    // Destroyed in reverse order; see the destructor for what is released before.
    UUID m_SceneID;
    TimeManager m_TimeManager;
    std::unique_ptr<SceneSettings> m_Settings;
    uint64_t m_LastSerializedHash = 0; // of the scene text last read or written
    EntityHandle m_SceneEntity = NullEntity;
    Registry m_Registry;
    std::unique_ptr<PrefabManager> m_PrefabManager;
    std::vector<std::unique_ptr<SceneSystemRecord>> m_SystemRecords; // one per SceneHooks record maker
    std::function<void(AssetHandle)> m_OnSceneTransitionCallback;
    std::function<void(Entity)> m_OnEntityDestroyedCallback;
    std::vector<MujocoInstanceRecord> m_MujocoSceneInstances;
    std::string m_Name;
    bool m_IsEditorScene = false;
    uint32_t m_ViewportTop = 0;
    uint32_t m_ViewportLeft = 0;
    uint32_t m_ViewportRight = 0;
    uint32_t m_ViewportBottom = 0;
    EntityIDMap m_EntityIDMap;
    LightEnvironment m_LightEnvironment;
    std::vector<std::function<void()>> m_PostUpdateQueue;
    bool m_IsPlaying = false;
    bool m_ShouldSimulate = false;
    float m_TimeScale = 1.0f;
    FrameTimes m_FrameTimes;
    bool m_EntityMapDiverged = false; // some identity may map to another entity than its own
    bool m_IdentityOrderStale = false; // entities were created or destroyed since the last sort
};

} // namespace Tovin

#include "Tovin/Scene/EntityTemplates.h"

namespace Tovin {

template <typename T>
Entity Scene::FindDescendantWithComponent(Entity entity)
{
    if (entity.TryGetComponent<T>())
        return entity;
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        Entity child = TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]);
        if (!child.IsValid())
            continue;
        Entity found = FindDescendantWithComponent<T>(child);
        if (found.IsValid())
            return found;
    }
    return {};
}

} // namespace Tovin
