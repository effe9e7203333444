#include "Tovin/Scene/PrefabManager.h"

#include <algorithm>

namespace Tovin {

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

Entity PrefabManager::Instantiate(const Ref<Prefab>&, Entity, const glm::vec3*, const glm::vec3*, const glm::vec3*)
{
    return {};
}

} // namespace Tovin
