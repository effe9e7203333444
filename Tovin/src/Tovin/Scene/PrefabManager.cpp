/*
 * Builds copies of prefab trees in the manager's scene and records the resulting instances by
 * prefab handle. Instantiate finds the root, draws a new UUID for each entity of the tree, and
 * then CreatePrefabEntity recurses from parent to children. Because the UUIDs exist before the
 * first entity is made, a copied component can refer to an entity that is created later. The UUID
 * map and the source type mask are shared through members for the length of one Instantiate call,
 * and the previous values are put back at its end.
 */
#include "Tovin/Scene/PrefabManager.h"

#include <algorithm>
#include <filesystem>

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/PrefabComponentCopy.h"
#include "Tovin/Scene/SceneHooks.h"

namespace Tovin {

namespace {

// The prefab scene's root: the recorded root entity, else the first parentless entity from the end of the
// relationship pool.
Entity FindPrefabRoot(const Prefab& prefab)
{
    Scene& scene = *prefab.Scene;
    // RootEntityID may match no entity, for instance while it is still the fresh UUID a new Prefab
    // starts with; the scan below then decides.
    if (Entity root = scene.TryGetEntityWithUUID(prefab.RootEntityID); root.IsValid())
        return root;
    Entity found;
    scene.GetAllEntitiesWith<RelationshipComponent>().Each([&](EntityHandle handle) {
        Entity entity(handle, &scene);
        // The scan visits the remaining entities too, so the test on found keeps the first match.
        if (!found.IsValid() && !entity.GetParent().IsValid())
            found = entity;
    });
    return found;
}

// A fresh UUID for every entity of the tree below root; children missing from the prefab scene are left out.
void DrawCopyIDs(Entity root, std::unordered_map<UUID, UUID>& copies)
{
    copies.reserve(root.GetScene()->GetEntityMap().size());
    std::vector<Entity> pending = {root};
    while (!pending.empty()) {
        Entity entity = pending.back();
        pending.pop_back();
        // An entity reached a second time keeps the UUID it drew first, and its children are not
        // queued again.
        if (!copies.try_emplace(entity.GetUUID(), UUID()).second)
            continue;
        for (UUID child : entity.GetComponent<RelationshipComponent>().Children) {
            if (Entity found = entity.GetScene()->TryGetEntityWithUUID(child); found.IsValid())
                pending.push_back(found);
        }
    }
}

// A null pointer leaves the value copied from the prefab in place.
void ApplyOverrides(TransformComponent& transform, const glm::vec3* translation, const glm::vec3* rotation,
                    const glm::vec3* scale)
{
    if (translation)
        transform.Translation = *translation;
    if (rotation)
        transform.SetRotationEuler(*rotation);
    if (scale)
        transform.Scale = *scale;
}

} // namespace

// Unknown prefabs and entities are ignored. The last id fills the gap, so order is not kept:
// removing A from [A, B, C] leaves [C, B]. A prefab without instances has no map entry.
void PrefabManager::RemoveInstance(AssetHandle prefab, UUID entityID)
{
    auto entry = m_Instances.find(prefab);
    if (entry == m_Instances.end())
        return;
    std::vector<UUID>& instances = entry->second;
    auto it = std::find(instances.begin(), instances.end(), entityID);
    if (it == instances.end())
        return;
    *it = instances.back();
    instances.pop_back();
    if (instances.empty())
        m_Instances.erase(entry);
}

Entity PrefabManager::Instantiate(const Ref<Prefab>& prefab, Entity parent, const glm::vec3* translation,
                                  const glm::vec3* rotation, const glm::vec3* scale)
{
    if (!prefab || !prefab->Scene)
        return {};
    Entity root = FindPrefabRoot(*prefab);
    if (!root.IsValid())
        return {};

    // A script's "OnCreate" may instantiate again while this tree is made.
    std::unordered_map<UUID, UUID> copies;
    DrawCopyIDs(root, copies);
    // m_Copies points at this call's local map. A nested call must restore the outer pointer and
    // mask, or the outer tree's remaining children would be remapped through a map that no longer
    // exists.
    const std::unordered_map<UUID, UUID>* outer = m_Copies;
    const uint64_t outerTypes = m_SourceTypes;
    m_Copies = &copies;
    m_SourceTypes = PrefabComponentCopy::SourceTypesOf(*prefab->Scene);
    // Room for the whole tree at once: what every entity gets, and the types its copies may take.
    Registry& registry = m_Scene->GetRegistry();
    registry.ReserveMore<IDComponent>(copies.size());
    registry.ReserveMore<DomainComponent>(copies.size());
    registry.ReserveMore<TransformComponent>(copies.size());
    registry.ReserveMore<RelationshipComponent>(copies.size());
    registry.ReserveMore<PrefabComponent>(copies.size());
    PrefabComponentCopy::ReserveMore(registry, m_SourceTypes, copies.size());
    const AssetHandle handle = prefab->Handle;
    Entity result = CreatePrefabEntity(root, parent, &handle, translation, rotation, scale);
    m_Copies = outer;
    m_SourceTypes = outerTypes;
    return result;
}

// Ids outside the tree being copied come back unchanged, so references to other entities survive
// the remapping.
UUID PrefabManager::CopyOf(UUID source) const
{
    if (m_Copies) {
        if (auto it = m_Copies->find(source); it != m_Copies->end())
            return it->second;
    }
    return source;
}

Entity PrefabManager::CreatePrefabEntity(Entity source, Entity parent, const AssetHandle* prefab,
                                         const glm::vec3* translation, const glm::vec3* rotation,
                                         const glm::vec3* scale)
{
    Scene& scene = *m_Scene;
    const UUID sourceID = source.GetUUID();
    const UUID drawn = CopyOf(sourceID);
    // An unchanged id means none was drawn for this source; a fresh one keeps the copy from
    // sharing the prefab entity's UUID.
    const UUID id = drawn != sourceID ? drawn : UUID();
    Entity entity = scene.CreateEntityWithID(id, EntityDomain::Client);

    PrefabComponentCopy copy{this, entity, source, m_SourceTypes};
    copy.CopyAll();
    // CopyAll brought over ids of prefab entities; these are redirected to the copies, including
    // those not created yet.
    if (MeshTagComponent* tag = entity.TryGetComponent<MeshTagComponent>())
        tag->EntityID = CopyOf(tag->EntityID);
    if (CompoundColliderComponent* compound = entity.TryGetComponent<CompoundColliderComponent>()) {
        for (UUID& id : compound->CompoundedColliderEntities)
            id = CopyOf(id);
    }

    if (parent.IsValid())
        entity.SetParent(parent);
    else
        NameRoot(entity, *prefab);
    LinkToPrefab(entity, id, source, sourceID, parent, *prefab);
    // Must follow CopyAll, which would overwrite the overrides, and precede CopyBodies, whose
    // listeners read the transform. Only the root receives overrides; the recursion passes null.
    ApplyOverrides(entity.GetComponent<TransformComponent>(), translation, rotation, scale);
    copy.CopyBodies();

    // Both values are taken by copy: each child adds to the PrefabComponent pool, which can move
    // this entity's link, and scripts run during the recursion.
    const AssetHandle childPrefab = entity.GetComponent<PrefabComponent>().Prefab;
    const std::vector<UUID> children = source.GetComponent<RelationshipComponent>().Children;
    for (UUID childID : children) {
        Entity child = source.GetScene()->TryGetEntityWithUUID(childID);
        if (!child.IsValid()) {
            TV_CORE_WARN_TAG("Prefab", "Prefab {0}: child {1} of entity {2} is not in the prefab scene; skipped",
                             uint64_t(*prefab), uint64_t(childID), uint64_t(sourceID));
            continue;
        }
        CreatePrefabEntity(child, entity, &childPrefab, nullptr, nullptr, nullptr);
    }

    // The bone links, graph inputs and MuJoCo instance of the copy.
    for (SceneHooks::PrefabCopyFn copied : SceneHooks::GetPrefabCopy())
        copied(scene, entity, source);

    const bool hasCollider = entity.HasAny<BoxColliderComponent, SphereColliderComponent, CapsuleColliderComponent,
                                           MeshColliderComponent>();
    // Outside editor scenes, a collider with neither a rigid body nor a character controller gets
    // a default rigid body. This waits until the copy hooks have run.
    if (!scene.IsEditorScene() && hasCollider && !entity.HasAny<RigidBodyComponent, CharacterControllerComponent>())
        entity.AddComponent<RigidBodyComponent>();

    // Comes last, so the script starts with its components and child copies in place; scripts of
    // the children have already started.
    if (entity.HasComponent<ScriptComponent>())
        StartScript(entity, source);
    return entity;
}

// With the editor's registry the root takes the prefab file's stem; under the runtime manager it keeps the
// prefab's own tag.
void PrefabManager::NameRoot(Entity entity, AssetHandle prefab)
{
    Ref<EditorAssetManager> editor = Ref<EditorAssetManager>(dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw()));
    if (!editor)
        return;
    const std::string stem = editor->GetMetadata(prefab).FilePath.stem().string();
    if (TagComponent* tag = entity.TryGetComponent<TagComponent>())
        tag->Tag = stem;
    else if (!stem.empty())
        entity.AddComponent<TagComponent>(stem);
}

void PrefabManager::LinkToPrefab(Entity entity, UUID id, Entity source, UUID sourceID, Entity parent, AssetHandle prefab)
{
    PrefabComponent* existing = entity.TryGetComponent<PrefabComponent>();
    PrefabComponent& link = existing ? *existing : entity.AddComponent<PrefabComponent>();
    const PrefabComponent* sourceLink = source.TryGetComponent<PrefabComponent>();
    // The source counts as part of a nested prefab when its link has flag bit 0 set or names a
    // prefab.
    const bool nested = sourceLink && ((sourceLink->Flags & 1) != 0 || sourceLink->Prefab != 0);
    // Nested links are kept only below a parent. A root without one is linked to the prefab being
    // instantiated, even if its source carries a link.
    if (parent.IsValid() && nested) {
        link.Prefab = sourceLink->Prefab;
        link.SourceEntity = sourceLink->SourceEntity;
    } else {
        link.Prefab = prefab;
        link.SourceEntity = sourceID;
    }
    if (sourceLink)
        link.ClearOverrides();
    link.NestedPrefabEntityID = sourceID;
    link.Entity = id;

    // Instance roots, and the top entity of each nested prefab, are listed under their prefab. Below the root
    // the parent is the copy made just before, whose link is always set: prefab entities saved without a
    // link of their own would otherwise all be listed as roots.
    const AssetHandle linked = link.Prefab;
    // The source's parent is checked as well, because an instance root may be placed under any
    // scene entity. Root of prefab 7 placed under an instance of 7: the source has no parent, so
    // it is listed. Its child linked to 7 is not listed; a child linked to 9 is listed under 9,
    // and that child's own children linked to 9 are not.
    const PrefabComponent* parentLink =
        parent.IsValid() && source.GetParent().IsValid() ? parent.TryGetComponent<PrefabComponent>() : nullptr;
    if (!parentLink || parentLink->Prefab != linked)
        m_Instances[linked].push_back(id);
}

void PrefabManager::StartScript(Entity entity, Entity source)
{
    SceneHooks::GetPrefabScriptStart()(*this, entity, source);
}

} // namespace Tovin
