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
    // its root; null values keep the prefab's own. Rotation is Euler angles in radians. Until prefab
    // assets exist nothing is created and the null entity is returned.
    Entity Instantiate(const Ref<Prefab>& prefab, Entity parent, const glm::vec3* translation,
                       const glm::vec3* rotation, const glm::vec3* scale);

private:
    Scene* m_Scene;
    InstanceMap m_Instances;
};

} // namespace Tovin
