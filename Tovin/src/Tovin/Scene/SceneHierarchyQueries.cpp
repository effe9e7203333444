/*
 * Finds the mesh that applies to an entity, looking in its subtree first and then up through its
 * ancestors; 0 means none was found.
 */
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

// A mesh handle counts when its asset loads (GetAsset gives no type check either way).
AssetHandle Scene::FindMeshInSubtree(Entity entity)
{
    if (!entity.IsValid())
        return 0;
    Entity holder = FindDescendantWithComponent<MeshComponent>(entity);
    if (!holder.IsValid())
        return 0;
    // Only the one component found is tried: if its asset doesn't load, the result is 0 and the
    // subtree isn't searched further.
    const AssetHandle mesh = holder.GetComponent<MeshComponent>().AssetID;
    return AssetManager::GetAsset<Asset>(mesh) ? mesh : AssetHandle(0);
}

AssetHandle Scene::GetAnimatedMeshHandle(Entity entity)
{
    if (const AssetHandle mesh = FindMeshInSubtree(entity); mesh != 0)
        return mesh;
    // Unlike the subtree search, this climbs past ancestors whose mesh doesn't load.
    for (Entity ancestor = entity.IsValid() ? entity.GetParent() : Entity(); ancestor.IsValid();
         ancestor = ancestor.GetParent()) {
        const MeshComponent* component = ancestor.TryGetComponent<MeshComponent>();
        if (component && AssetManager::GetAsset<Asset>(component->AssetID))
            return component->AssetID;
    }
    return 0;
}

} // namespace Tovin
