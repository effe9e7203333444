#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/InteropArrays.h"
#include "Tovin/Script/ScriptCall.h"

// Entities of the active scene: made, found, listed and destroyed, prefabs instantiated, the scene's clock.
namespace Tovin::InternalCalls {

namespace {

// The prefab asset of the handle, or null: a handle of another kind of asset is no prefab.
Ref<Prefab> FindPrefab(AssetHandle handle)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    return asset && asset->GetAssetType() == AssetType::Prefab ? asset.As<Prefab>() : nullptr;
}

bool PlacementIsFinite(ScriptCall& call, const glm::vec3* translation, const glm::vec3* rotation, const glm::vec3* scale)
{
    return (!translation || call.Finite(*translation, "translation")) && (!rotation || call.Finite(*rotation, "rotation")) &&
           (!scale || call.Finite(*scale, "scale"));
}

// The one body of the instantiate rows: a null placement keeps the prefab's own; a parent that is not in the
// scene places the copy at the root.
uint64_t Instantiate(ScriptCall& call, bool child, uint64_t parentID, AssetHandle handle, const glm::vec3* translation,
                     const glm::vec3* rotation, const glm::vec3* scale)
{
    Scene* scene = call.Scene();
    if (!scene || !PlacementIsFinite(call, translation, rotation, scale))
        return 0;
    Ref<Prefab> prefab = FindPrefab(handle);
    if (!prefab)
        return 0;
    Entity root = child ? scene->InstantiateChild(prefab, scene->TryGetEntityWithUUID(parentID), translation, rotation, scale)
                        : scene->Instantiate(prefab, translation, rotation, scale);
    return root.IsValid() ? uint64_t(root.GetUUID()) : 0;
}

} // namespace

uint64_t Scene_FindEntityByTag(Brenn::String tag)
{
    ScriptCall call("Scene_FindEntityByTag");
    Scene* scene = call.Scene();
    if (!scene || !call.NotNull(tag, "tag"))
        return 0;
    Entity found = scene->FindEntityByTag(std::string(tag));
    return found.IsValid() ? uint64_t(found.GetUUID()) : 0;
}

// Without a scene: false, no report.
int32_t Scene_IsEntityValid(uint64_t entityID)
{
    ScriptCall call("Scene_IsEntityValid");
    Scene* scene = entityID != 0 ? call.SceneIfAny() : nullptr;
    return scene && scene->TryGetEntityWithUUID(entityID).IsValid() ? 1 : 0;
}

uint64_t Scene_CreateEntity(Brenn::String name)
{
    ScriptCall call("Scene_CreateEntity");
    Scene* scene = call.Scene();
    if (!scene || !call.NotNull(name, "name"))
        return 0;
    return scene->CreateEntity(std::string(name)).GetUUID();
}

uint64_t Scene_InstantiatePrefab(uint64_t prefab)
{
    ScriptCall call("Scene_InstantiatePrefab");
    return Instantiate(call, false, 0, prefab, nullptr, nullptr, nullptr);
}

uint64_t Scene_InstantiatePrefabWithTRS(uint64_t prefab, glm::vec3* translation, glm::vec3* rotation, glm::vec3* scale)
{
    ScriptCall call("Scene_InstantiatePrefabWithTRS");
    return Instantiate(call, false, 0, prefab, translation, rotation, scale);
}

uint64_t Scene_InstantiatePrefabWithT(uint64_t prefab, glm::vec3* translation)
{
    ScriptCall call("Scene_InstantiatePrefabWithT");
    return Instantiate(call, false, 0, prefab, translation, nullptr, nullptr);
}

uint64_t Scene_InstantiatePrefabWithTR(uint64_t prefab, glm::vec3* translation, glm::vec3* rotation)
{
    ScriptCall call("Scene_InstantiatePrefabWithTR");
    return Instantiate(call, false, 0, prefab, translation, rotation, nullptr);
}

uint64_t Scene_InstantiateChildPrefab(uint64_t parent, uint64_t prefab)
{
    ScriptCall call("Scene_InstantiateChildPrefab");
    return Instantiate(call, true, parent, prefab, nullptr, nullptr, nullptr);
}

uint64_t Scene_InstantiateChildPrefabWithT(uint64_t parent, uint64_t prefab, glm::vec3* translation)
{
    ScriptCall call("Scene_InstantiateChildPrefabWithT");
    return Instantiate(call, true, parent, prefab, translation, nullptr, nullptr);
}

uint64_t Scene_InstantiateChildPrefabWithTR(uint64_t parent, uint64_t prefab, glm::vec3* translation, glm::vec3* rotation)
{
    ScriptCall call("Scene_InstantiateChildPrefabWithTR");
    return Instantiate(call, true, parent, prefab, translation, rotation, nullptr);
}

uint64_t Scene_InstantiateChildPrefabWithTRS(uint64_t parent, uint64_t prefab, glm::vec3* translation, glm::vec3* rotation,
                                            glm::vec3* scale)
{
    ScriptCall call("Scene_InstantiateChildPrefabWithTRS");
    return Instantiate(call, true, parent, prefab, translation, rotation, scale);
}

// Deferred until the scene runs its queued destroys after the update; an ID not in the scene reaches the
// scene as the null entity, which warns of it.
void Scene_DestroyEntity(uint64_t entityID)
{
    ScriptCall call("Scene_DestroyEntity");
    if (Scene* scene = call.Scene())
        scene->SubmitToDestroyEntity(scene->TryGetEntityWithUUID(entityID));
}

// At once, each child with its subtree, over a copy of the list the destruction changes.
void Scene_DestroyAllChildren(uint64_t entityID)
{
    ScriptCall call("Scene_DestroyAllChildren");
    Entity entity = call.Entity(entityID);
    const auto* relationship = call.Component<RelationshipComponent>(entity);
    if (!relationship)
        return;
    const std::vector<UUID> children = relationship->Children;
    for (UUID child : children)
        entity.GetScene()->DestroyEntityByUUID(child, false, true);
}

// Last record of the identity pool first.
Brenn::InteropArray<uint64_t> Scene_GetEntities()
{
    ScriptCall call("Scene_GetEntities");
    Scene* scene = call.Scene();
    if (!scene)
        return {};
    std::vector<uint64_t> ids;
    scene->GetAllEntitiesWith<IDComponent>().Each([&](EntityHandle, IDComponent& id) { ids.push_back(id.ID); });
    return CopyToInteropArray<uint64_t>(ids);
}

Brenn::InteropArray<uint64_t> Scene_GetChildrenIDs(uint64_t entityID)
{
    ScriptCall call("Scene_GetChildrenIDs");
    const auto* relationship = call.Component<RelationshipComponent>(entityID);
    return relationship ? CopyToInteropArray<uint64_t>(relationship->Children) : Brenn::InteropArray<uint64_t>{};
}

void Scene_SetTimeScale(float scale)
{
    ScriptCall call("Scene_SetTimeScale");
    if (Scene* scene = call.Scene())
        scene->SetTimeScale(scale);
}

int32_t Scene_GetSimulationMode()
{
    ScriptCall call("Scene_GetSimulationMode");
    Scene* scene = call.Scene();
    return scene ? int32_t(scene->GetTimeManager().GetSimulationMode()) : 0;
}

void Scene_SetSimulationMode(int32_t mode)
{
    ScriptCall call("Scene_SetSimulationMode");
    if (Scene* scene = call.Scene())
        scene->GetTimeManager().SetSimulationMode(SceneTimeMode(mode));
}

} // namespace Tovin::InternalCalls
