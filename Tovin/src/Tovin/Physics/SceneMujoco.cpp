/*
 * Keeps a scene's list of MuJoCo roots in step with their components and drives the listed
 * instances through each simulation stage. The component holds the counted reference to an
 * instance while the record holds a plain pointer, so whatever replaces or drops an instance has
 * to update the record too. Creation, baking and the construct listener all feed the list through
 * Record, and the destroy listener takes entries out. The step functions then walk that list,
 * either one stage at a time over all instances or one whole step per instance.
 */
#include "Tovin/Physics/SceneMujoco.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

namespace {

// The root's current world matrix goes in first, so the entity sync that follows runs against the
// offset of this step and not the last one.
void SyncRecordFromEntities(Scene& scene, const MujocoInstanceRecord& record)
{
    record.Instance->UpdateRootOffset(scene.GetWorldSpaceTransformMatrix(record.Root));
    record.Instance->SyncFromEntities(&scene);
}

// Calls step(record) for each record with an instance, walking by index on a copy of each record.
template <typename Step>
void EachInstance(Scene& scene, Step step)
{
    const std::vector<MujocoInstanceRecord>& records = scene.GetMujocoSceneInstances();
    for (size_t i = 0; i < records.size(); i++) {
        // The copy and the size check at each pass let a step add or remove roots: a push_back may
        // move the vector's storage, which would leave a reference into it dangling.
        const MujocoInstanceRecord record = records[i];
        if (record.Instance)
            step(record);
    }
}

} // namespace

void SceneMujoco::Record(Scene& scene, Entity root, MujocoSceneInstance* instance)
{
    // Searching before adding keeps one record per root; a second one would make the instance step
    // twice in each pass.
    for (MujocoInstanceRecord& record : scene.GetMujocoSceneInstances()) {
        if (record.Root == root) {
            record.Instance = instance;
            return;
        }
    }
    scene.GetMujocoSceneInstances().push_back({root, instance});
}

Ref<MujocoSceneInstance> SceneMujoco::GetSceneInstance(Scene& scene, Entity entity)
{
    if (!entity.IsValid())
        return nullptr;
    Entity holder = scene.FindDescendantWithComponent<MujocoSceneComponent>(entity);
    if (!holder.IsValid())
        return nullptr;
    const MujocoSceneComponent& component = holder.GetComponent<MujocoSceneComponent>();
    // The instance counts only while its MuJoCo scene asset loads, from the pack or from memory.
    return AssetManager::GetAsset<Asset>(component.MujocoScene) ? component.Instance : nullptr;
}

void SceneMujoco::CreateSceneInstance(Scene& scene, Entity entity, MujocoCompileProgress* progress)
{
    // Checked here as well as in the overload, so no world transform is worked out for a root that
    // will not be built.
    if (!AssetManager::IsAssetHandleValid(entity.GetComponent<MujocoSceneComponent>().MujocoScene))
        return;
    CreateSceneInstance(scene, entity, progress,
                        TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(scene, entity)));
}

// The root's record follows the component: a record still naming the released instance would hand the
// MuJoCo tasks a dead pointer.
void SceneMujoco::CreateSceneInstance(Scene& scene, Entity entity, MujocoCompileProgress* progress,
                                      const glm::mat4& rootTransform)
{
    // The handle is copied out and the component is fetched again below, so no reference into the
    // pool is held while the instance's constructor works with the scene.
    const AssetHandle mujocoScene = entity.GetComponent<MujocoSceneComponent>().MujocoScene;
    if (!AssetManager::IsAssetHandleValid(mujocoScene))
        return;
    Ref<MujocoSceneInstance> instance = Ref<MujocoSceneInstance>::Create(mujocoScene, &scene, rootTransform, progress,
                                                                         entity.GetUUID());
    // This assignment drops the component's hold on the previous instance, which may delete it;
    // the record is therefore switched right after, before any other work. Instantiate comes last,
    // so component and record already name the new instance while it builds under the entity.
    entity.GetComponent<MujocoSceneComponent>().Instance = instance;
    Record(scene, entity, instance.Raw());
    instance->Instantiate(entity);
}

// A root the scene reader already built keeps its instance (one compile per root and start); a root
// without one gets it here, built at the root's world placement from the entities as the scene starts. A
// root whose handle names nothing keeps what it has.
void SceneMujoco::BakeInstances(Scene& scene)
{
    TV_CONSOLE_LOG_INFO("Baking Mujoco Instances to Cache for Scene '{}'", scene.GetName());
    Pool<MujocoSceneComponent>* roots = scene.GetRegistry().FindStorage<MujocoSceneComponent>();
    const size_t count = roots ? roots->Size() : 0;
    // The roots are gathered before any instance is made, because building one works on the scene
    // and may change the pool being walked. They are taken last entry first: three roots at 0, 1,
    // 2 are baked as 2, 1, 0.
    std::vector<Entity> entities;
    for (size_t i = count; i > 0; i--)
        entities.emplace_back(roots->At(i - 1), &scene);
    for (Entity root : entities) {
        if (!root.GetComponent<MujocoSceneComponent>().Instance)
            CreateSceneInstance(scene, root, nullptr);
        // Read again after the possible creation: a root whose handle is not valid still has no
        // instance and gets no record.
        if (MujocoSceneInstance* instance = root.GetComponent<MujocoSceneComponent>().Instance.Raw())
            Record(scene, root, instance);
    }
    TV_CONSOLE_LOG_INFO("Baked {} Mujoco Instances to Cache for Scene '{}'", count, scene.GetName());
}

// A valid mesh handle of the collider's own wins. The static mesh's handle is taken over just when
// it is valid itself, so an invalid one leaves the collider as it was.
void SceneMujoco::OnMeshColliderConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    MujocoMeshColliderComponent& collider = entity.GetComponent<MujocoMeshColliderComponent>();
    if (AssetManager::IsAssetHandleValid(collider.StaticMesh) || !entity.HasComponent<StaticMeshComponent>())
        return;
    const AssetHandle mesh = entity.GetComponent<StaticMeshComponent>().AssetID;
    if (AssetManager::IsAssetHandleValid(mesh))
        collider.StaticMesh = mesh;
}

// A component can arrive with its instance already set and is then listed at once. One that
// arrives empty is listed later, by CreateSceneInstance or BakeInstances.
void SceneMujoco::OnSceneComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    if (MujocoSceneInstance* instance = entity.GetComponent<MujocoSceneComponent>().Instance.Raw())
        Record(*scene, entity, instance);
}

// Only a matching record leaves the list; a root that never entered it must not take another root's
// record with it.
void SceneMujoco::OnSceneComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    std::vector<MujocoInstanceRecord>& records = scene->GetMujocoSceneInstances();
    for (MujocoInstanceRecord& record : records) {
        if (record.Root.GetHandle() == handle) {
            // The last record fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B. The return must follow at once, since pop_back has moved the end the loop is
            // running towards.
            record = records.back();
            records.pop_back();
            return;
        }
    }
}

void SceneMujoco::SyncFromEntities(Scene& scene)
{
    EachInstance(scene, [&](const MujocoInstanceRecord& record) { SyncRecordFromEntities(scene, record); });
}

// In the split stages every instance finishes one stage before the next stage function is called,
// so the caller has to keep the order: sync in, PreStep, ApplyControl, Simulate, sync out.
void SceneMujoco::PreStep(Scene& scene, const StepContext& context)
{
    EachInstance(scene, [&](const MujocoInstanceRecord& record) { record.Instance->PreStep(context); });
}

void SceneMujoco::ApplyControl(Scene& scene, const StepContext& context)
{
    EachInstance(scene, [&](const MujocoInstanceRecord& record) { record.Instance->ApplyControl(context); });
}

void SceneMujoco::Simulate(Scene& scene, const StepContext& context)
{
    EachInstance(scene, [&](const MujocoInstanceRecord& record) { record.Instance->SimulatePhysics(context); });
}

void SceneMujoco::SyncToEntities(Scene& scene)
{
    EachInstance(scene, [&](const MujocoInstanceRecord& record) { record.Instance->SyncToEntities(&scene); });
}

// Here one instance runs through all five stages before the next one starts, so a later root
// already sees the entities an earlier root has written back.
void SceneMujoco::SingleStep(Scene& scene, const StepContext& context)
{
    EachInstance(scene, [&](const MujocoInstanceRecord& record) {
        SyncRecordFromEntities(scene, record);
        record.Instance->PreStep(context);
        record.Instance->ApplyControl(context);
        record.Instance->SimulatePhysics(context);
        record.Instance->SyncToEntities(&scene);
    });
}

void SceneMujoco::Substeps(Scene& scene, const StepContext& context)
{
    const int32_t substeps = scene.GetSettings().MujocoSettings.Substeps;
    // Entities are read once before the whole batch and written once after it, so they show the
    // state after the last substep. The count comes from the scene settings and is the same for
    // every instance.
    EachInstance(scene, [&](const MujocoInstanceRecord& record) {
        SyncRecordFromEntities(scene, record);
        record.Instance->SimulateWithSubsteps(context, substeps);
        record.Instance->SyncToEntities(&scene);
    });
}

Ref<MujocoSceneInstance> Scene::GetMujocoSceneInstance(Entity entity)
{
    return SceneMujoco::GetSceneInstance(*this, entity);
}
void Scene::CreateMujocoSceneInstance(Entity entity, MujocoCompileProgress* progress)
{
    SceneMujoco::CreateSceneInstance(*this, entity, progress);
}
void Scene::CreateMujocoSceneInstance(Entity entity, MujocoCompileProgress* progress, const glm::mat4& rootTransform)
{
    SceneMujoco::CreateSceneInstance(*this, entity, progress, rootTransform);
}
void Scene::BakeMujocoInstances() { SceneMujoco::BakeInstances(*this); }
} // namespace Tovin
