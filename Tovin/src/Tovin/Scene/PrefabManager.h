#pragma once

#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Scene;
class Prefab;

// Per-scene registry of prefab instances: prefab asset handle -> UUIDs of its instance root
// entities. Owned by its scene. Main thread only.
class PrefabManager {
public:
    using InstanceMap = std::unordered_map<AssetHandle, std::vector<UUID>>;

    explicit PrefabManager(Scene* owner) : m_Scene(owner) {}

    Scene* GetScene() const { return m_Scene; }
    InstanceMap& GetInstances() { return m_Instances; }
    const InstanceMap& GetInstances() const { return m_Instances; }

    // Removes the entity from the prefab's list (the list's last UUID takes its place) and erases
    // the prefab's entry once its list is empty. Unknown prefabs and UUIDs are ignored.
    void RemoveInstance(AssetHandle prefab, UUID entityID);

    // Creates the prefab's entity tree under parent (at root level for the null entity) and returns
    // its root; null values keep the prefab's own. Rotation is Euler angles in radians. A null prefab, one
    // without a scene or a prefab scene without a root gives the null entity.
    Entity Instantiate(const Ref<Prefab>& prefab, Entity parent, const glm::vec3* translation, const glm::vec3* rotation,
                       const glm::vec3* scale);

    // Copies source (an entity of a prefab scene) and its children into this scene; the deepest entities
    // are finished first. prefab is the handle the copies record. References to entities of the tree being
    // instantiated (mesh tags, compounded colliders, Entity script fields) name the copies.
    Entity CreatePrefabEntity(Entity source, Entity parent, const AssetHandle* prefab, const glm::vec3* translation,
                              const glm::vec3* rotation, const glm::vec3* scale);

    // The UUID of the copy of a prefab entity of the tree being instantiated; source itself otherwise.
    UUID CopyOf(UUID source) const;

private:
    void NameRoot(Entity entity, AssetHandle prefab);
    void LinkToPrefab(Entity entity, UUID id, Entity source, UUID sourceID, Entity parent, AssetHandle prefab);
    void StartScript(Entity entity, Entity source);

    Scene* m_Scene;
    InstanceMap m_Instances;
    // Prefab entity -> the UUID drawn for its copy, for the tree Instantiate is making (null otherwise).
    const std::unordered_map<UUID, UUID>* m_Copies = nullptr;
    // The copied types the prefab scene of that tree holds (PrefabComponentCopy::SourceTypesOf), so that
    // its copies look up no others; every type otherwise.
    uint64_t m_SourceTypes = ~uint64_t(0);
};

} // namespace Tovin
