#include "Tovin/Scene/Entity.h"

#include "Tovin/Scene/Scene.h"

namespace Tovin {

Entity Entity::GetParent() const
{
    const UUID parentID = GetComponent<RelationshipComponent>().ParentHandle;
    const std::unordered_map<UUID, Entity>& entities = m_Scene->m_EntityIDMap;
    auto it = entities.find(parentID);
    return it != entities.end() ? it->second : Entity();
}

UUID Entity::GetSceneUUID() const { return m_Scene->m_SceneID; }

} // namespace Tovin
