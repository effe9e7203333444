#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

AssetHandle Scene::FindMeshInSubtree(Entity entity)
{
    if (!entity.IsValid())
        return 0;
    Entity holder = FindDescendantWithComponent<MeshComponent>(entity);
    if (!holder.IsValid())
        return 0;
    const AssetHandle mesh = holder.GetComponent<MeshComponent>().AssetID;
    return AssetManager::GetAsset<Mesh>(mesh) ? mesh : AssetHandle(0);
}

AssetHandle Scene::GetAnimatedMeshHandle(Entity entity)
{
    if (const AssetHandle mesh = FindMeshInSubtree(entity); mesh != 0)
        return mesh;
    for (Entity ancestor = entity.IsValid() ? entity.GetParent() : Entity(); ancestor.IsValid();
         ancestor = ancestor.GetParent()) {
        const MeshComponent* component = ancestor.TryGetComponent<MeshComponent>();
        if (component && AssetManager::GetAsset<Mesh>(component->AssetID))
            return component->AssetID;
    }
    return 0;
}

Ref<MujocoSceneInstance> Scene::GetMujocoSceneInstance(Entity entity)
{
    if (!entity.IsValid())
        return nullptr;
    Entity holder = FindDescendantWithComponent<MujocoSceneComponent>(entity);
    if (!holder.IsValid())
        return nullptr;
    const MujocoSceneComponent& component = holder.GetComponent<MujocoSceneComponent>();
    // The instance counts only while its MuJoCo scene asset loads, from the pack or from memory.
    return AssetManager::GetAsset<Asset>(component.MujocoScene) ? component.Instance : nullptr;
}

// The scene's instance record follows the component: a record still naming the released instance
// would hand the MuJoCo tasks a dead pointer.
void Scene::CreateMujocoSceneInstance(Entity entity, MujocoCompileProgress* progress)
{
    if (!AssetManager::IsAssetHandleValid(entity.GetComponent<MujocoSceneComponent>().MujocoScene))
        return;
    CreateMujocoSceneInstance(entity, progress,
                              TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, entity)));
}

void Scene::CreateMujocoSceneInstance(Entity entity, MujocoCompileProgress* progress, const glm::mat4& rootTransform)
{
    const AssetHandle mujocoScene = entity.GetComponent<MujocoSceneComponent>().MujocoScene;
    if (!AssetManager::IsAssetHandleValid(mujocoScene))
        return;
    Ref<MujocoSceneInstance> instance = Ref<MujocoSceneInstance>::Create(mujocoScene, this, rootTransform, progress);
    entity.GetComponent<MujocoSceneComponent>().Instance = instance;

    bool recorded = false;
    for (MujocoInstanceRecord& record : m_MujocoSceneInstances) {
        if (record.Root == entity) {
            record.Instance = instance.Raw();
            recorded = true;
        }
    }
    if (!recorded)
        m_MujocoSceneInstances.push_back({entity, instance.Raw()});
    instance->Instantiate(entity);
}

} // namespace Tovin
