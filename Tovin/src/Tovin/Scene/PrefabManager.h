#pragma once

#include <unordered_map>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

class Scene;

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

private:
    Scene* m_Scene;
    InstanceMap m_Instances;
};

} // namespace Tovin
