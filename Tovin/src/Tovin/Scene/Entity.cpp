/*
 * Answers an entity's identity questions from its components and maintains the parent-child
 * hierarchy. Links are stored as UUIDs on both sides, ParentHandle in the child and Children in
 * the parent, and are turned back into entities through the scene's UUID map. SetParent is where
 * both sides are changed together.
 */
#include "Tovin/Scene/Entity.h"

#include <algorithm>

#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

Entity Entity::GetParent() const
{
    const UUID parentID = GetComponent<RelationshipComponent>().ParentHandle;
    if (parentID == 0) // no parent, even when an entity's own UUID is 0
        return {};
    return m_Scene->m_EntityIDMap.Get(parentID);
}

UUID Entity::GetSceneUUID() const
{
    TV_CORE_VERIFY(m_Scene, "GetSceneUUID called on a null entity");
    return m_Scene->m_SceneID;
}

UUID Entity::GetUUID() const { return GetComponent<IDComponent>().ID; }

UUID Entity::GetParentUUID() const { return GetComponent<RelationshipComponent>().ParentHandle; }

const std::string& Entity::Name() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string s_Empty;
    TV_CORE_VERIFY(m_Scene, "Name called on a null entity");
    const TagComponent* tag = m_Scene->m_Registry.TryGet<TagComponent>(m_EntityHandle);
    return tag ? tag->Tag : s_Empty;
}

namespace {

// Walks up from `from` by ParentHandle; the walk is bounded in case stored links already loop.
bool IsSelfOrAncestor(const Entity& candidate, Entity from, size_t entityCount)
{
    // A chain without loops visits each entity at most once, so entityCount steps reach the root,
    // whose parent is the null entity and ends the walk.
    for (size_t steps = 0; from.IsValid() && steps <= entityCount; steps++) {
        if (from == candidate)
            return true;
        from = from.GetParent();
    }
    return false;
}

} // namespace

void Entity::SetParent(Entity newParent)
{
    Entity current = GetParent();
    if (current == newParent)
        return;
    const UUID id = GetUUID();
    // Checked before any link changes, so a refused call leaves the hierarchy as it was. With A
    // above B, A.SetParent(B) walks from B to A and stops here.
    if (IsSelfOrAncestor(*this, newParent, m_Scene->m_EntityIDMap.size())) {
        TV_CORE_ERROR_TAG("Scene", "Cannot parent entity {} under {}: it is the entity itself or one of its descendants",
                          uint64_t(id), uint64_t(newParent.GetUUID()));
        return;
    }
    if (current.IsValid()) {
        // The old parent must drop the UUID before ParentHandle is overwritten; otherwise two
        // parents would list the same child.
        std::vector<UUID>& siblings = current.GetComponent<RelationshipComponent>().Children;
        auto it = std::find(siblings.begin(), siblings.end(), id);
        if (it != siblings.end())
            siblings.erase(it);
    }
    GetComponent<RelationshipComponent>().ParentHandle = newParent.GetUUID();
    std::vector<UUID>& children = newParent.GetComponent<RelationshipComponent>().Children;
    // Keeps the child listed once even if the new parent already held its UUID.
    if (std::find(children.begin(), children.end(), id) == children.end())
        children.push_back(id);
}

} // namespace Tovin
