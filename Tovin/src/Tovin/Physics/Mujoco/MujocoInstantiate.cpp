/*
 * Gives the compiled model's bodies, sites and visible geoms their entities under a root, and
 * records each entity's UUID by model index. Children already there are reused, bodies and sites
 * by name and geoms by the index in their component, so running it again on a saved scene updates
 * entities instead of doubling them. Poses are read from the world-space arrays of m_Data, which
 * must be computed beforehand. Geoms built from engine entities are only tagged, since those
 * entities already exist.
 */
#include <charconv>
#include <map>
#include <unordered_map>

#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoMeshVisuals.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

constexpr std::string_view EngineGeomPrefix = "mirel_geom_";
constexpr std::string_view EngineBodyPrefix = "mirel_body_";

// The entity an engine geom or body was built for: "{prefix}{uuid}", any suffix after the digits.
Entity FindEngineEntity(Scene& scene, const std::string& name, std::string_view prefix = EngineGeomPrefix)
{
    if (name.size() < prefix.size() || !name.starts_with(prefix))
        return {};
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    uint64_t id = 0;
    // Parsing stops at the first non-digit, so "mirel_geom_42_1" gives 42. A name with no digits
    // after the prefix, or a number past 64 bits, gives an empty entity.
    const auto [stop, error] = std::from_chars(begin, end, id);
    if (error != std::errc() || stop == begin)
        return {};
    return scene.TryGetEntityWithUUID(UUID(id));
}

} // namespace

void MujocoSceneInstance::Instantiate(Entity root)
{
    TV_CORE_TRACE_TAG("Mujoco", "Instantiating MujocoSceneInstance under root entity UUID: {0}",
                      root.IsValid() ? uint64_t(root.GetUUID()) : 0);
    if (!root.IsValid() || !HasSimulation() || !OwnerScene)
        return;
    Ref<MujocoSceneAsset> asset = MujocoSceneAsset::Find(SceneAssetHandle);
    if (!asset)
        return;
    Scene& scene = *OwnerScene;
    // UUID 0 stays in the slot of whatever gets no entity below, such as the world body, an
    // unnamed site or a geom in a hidden group.
    GeomEntities.assign(size_t(m_Model->ngeom), UUID(0));
    BodyEntities.assign(size_t(m_Model->nbody), UUID(0));
    SiteEntities.assign(size_t(m_Model->nsite), UUID(0));

    // The root's direct children by name (a later child of one name wins) and by geom index; the children
    // come from scene files, so a repeated geom index keeps the first child with a message.
    std::unordered_map<std::string, Entity> byName;
    std::map<int32_t, Entity> byGeom;
    for (UUID childId : std::vector<UUID>(root.GetComponent<RelationshipComponent>().Children)) {
        Entity child = scene.TryGetEntityWithUUID(childId);
        if (!child.IsValid())
            continue;
        byName[child.Name()] = child;
        if (const MujocoGeomComponent* geom = child.TryGetComponent<MujocoGeomComponent>()) {
            auto [it, added] = byGeom.emplace(geom->ID, child);
            if (!added)
                TV_CORE_ERROR_TAG("Mujoco", "Multiple child entities with same ID! (geom {}; keeping '{}')", geom->ID,
                                  it->second.Name());
        }
    }
    auto nameEntity = [&](const std::string& name) {
        auto it = byName.find(name);
        if (it != byName.end())
            return it->second;
        Entity created = scene.CreateChildEntity(root, name);
        // Entered at once, so a later lookup of this name finds the new entity instead of creating
        // a second child.
        byName[name] = created;
        return created;
    };
    auto place = [&](Entity entity, const MujocoPose& pose) {
        WritePose(&scene, entity, pose);
        entity.GetComponent<TransformComponent>().Scale = glm::vec3(1.0f);
    };

    for (int i = 0; i < m_Model->nbody; i++) {
        const char* name = mj_id2name(m_Model, mjOBJ_BODY, i);
        // Bodies built for collider entities are shown by those entities.
        if (!name || std::string_view(name) == "world" || FindEngineEntity(scene, name, EngineBodyPrefix).IsValid())
            continue;
        Entity entity = nameEntity(name);
        place(entity, ConvertPoseToEngine(m_Data->xpos + 3 * i, m_Data->xmat + 9 * i, false));
        // A reused entity may carry the index of an earlier compile, so the index is written in
        // both cases.
        if (MujocoBodyComponent* body = entity.TryGetComponent<MujocoBodyComponent>())
            body->ID = i;
        else
            entity.AddComponent<MujocoBodyComponent>().ID = i;
        BodyEntities[size_t(i)] = entity.GetUUID();
    }
    for (int i = 0; i < m_Model->nsite; i++) {
        const char* name = mj_id2name(m_Model, mjOBJ_SITE, i);
        if (!name)
            continue;
        Entity entity = nameEntity(name);
        place(entity, ConvertPoseToEngine(m_Data->site_xpos + 3 * i, m_Data->site_xmat + 9 * i, false));
        SiteEntities[size_t(i)] = entity.GetUUID();
    }
    for (int i = 0; i < m_Model->ngeom; i++) {
        // Each bit of the mask shows one geom group: a mask of 5 shows groups 0 and 2. The modulo
        // keeps the shift below 32, beyond which it would be undefined, so group 33 shares bit 1.
        if (((uint32_t(asset->VisibleGeomGroups) >> (uint32_t(m_Model->geom_group[i]) % 32)) & 1u) == 0)
            continue;
        const char* given = mj_id2name(m_Model, mjOBJ_GEOM, i);
        const std::string name = given && *given ? std::string(given) : fmt::format("geom_{}", i);
        const int type = m_Model->geom_type[i];
        Entity entity = FindEngineEntity(scene, name);
        const bool engineGeom = entity.IsValid();
        AssetHandle visual = 0;
        bool collider = false;
        if (!engineGeom) {
            const int mesh = m_Model->geom_dataid[i];
            visual = asset->GetOrCreateGeomVisual(Identifier(name), [&] {
                return MujocoMeshVisuals::BuildGeomVisual(m_Model, i, mesh, type);
            });
            // A geom counts as a collider when marking is on and either contact mask is nonzero,
            // or when its mesh carries convex hull data. The type is tested before the mesh index
            // is used because geom_dataid can also refer to a height field.
            collider = (asset->MarkColliderGeoms && (m_Model->geom_contype[i] != 0 || m_Model->geom_conaffinity[i] != 0)) ||
                       (type == mjGEOM_MESH && mesh >= 0 && m_Model->mesh_graphadr[mesh] >= 0);
            auto it = byGeom.find(i);
            // Only a new entity gets the suffix; a reused one keeps the name it has.
            entity = it != byGeom.end() ? it->second
                                        : scene.CreateChildEntity(root, collider ? name + " (collider)" : name);
            const MujocoPose pose = ConvertPoseToEngine(m_Data->geom_xpos + 3 * i, m_Data->geom_xmat + 9 * i, false);
            TransformComponent& transform = entity.GetComponent<TransformComponent>();
            // Copied before WritePose replaces it. A plane takes its position from the model but
            // keeps the rotation its entity had.
            const glm::quat kept = transform.Rotation;
            WritePose(&scene, entity, pose);
            if (type == mjGEOM_PLANE)
                transform.SetRotation(kept);
        }
        // A zero handle adds no mesh. On a reused component only the asset changes, so its
        // visibility setting survives; a new one starts hidden for a collider.
        if (visual) {
            if (StaticMeshComponent* mesh = entity.TryGetComponent<StaticMeshComponent>())
                mesh->AssetID = visual;
            else
                entity.AddComponent<StaticMeshComponent>(visual).Visible = !collider;
        }
        if (MujocoGeomComponent* geom = entity.TryGetComponent<MujocoGeomComponent>()) {
            geom->ID = i;
            geom->GeomType = type;
        } else {
            MujocoGeomComponent& added = entity.AddComponent<MujocoGeomComponent>();
            added.ID = i;
            added.GeomType = type;
            // The contact settings are written as text only when the geom component is first
            // added; later runs refresh just the index and type.
            std::string data = fmt::format("Group: {}\nConDim: {}\nConAffinity: {}\nConType: {}", m_Model->geom_group[i],
                            m_Model->geom_condim[i], m_Model->geom_conaffinity[i], m_Model->geom_contype[i]);
            if (MetadataComponent* metadata = entity.TryGetComponent<MetadataComponent>())
                metadata->Data = std::move(data);
            else
                entity.AddComponent<MetadataComponent>().Data = std::move(data);
        }
        GeomEntities[size_t(i)] = entity.GetUUID();
    }
}

} // namespace Tovin
