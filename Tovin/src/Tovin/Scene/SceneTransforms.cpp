/*
 * Converts entity transforms between world space and the parent-relative form the components
 * store. Reads go through TransformHierarchy::GetWorldTRS; writes derive a local transform from
 * the parent's world transform, or use the world values directly when there is no valid parent.
 */
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

TransformComponent Scene::GetWorldSpaceTransform(Entity entity)
{
    const TransformTRS world = TransformHierarchy::GetWorldTRS(*this, entity);
    // Starts from a copy of the component, so fields other than translation, scale and rotation
    // carry over and the stored one is not changed.
    TransformComponent transform = entity.GetComponent<TransformComponent>();
    transform.Translation = world.Translation;
    transform.Scale = world.Scale;
    transform.SetRotation(world.Rotation);
    return transform;
}

glm::mat4 Scene::GetWorldSpaceTransformMatrix(Entity entity)
{
    return TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, entity));
}

void Scene::SetWorldSpaceTransform(Entity entity, const TransformComponent& world)
{
    Entity parent = entity.GetParent();
    if (parent.IsValid()) {
        const TransformTRS parentWorld = TransformHierarchy::GetWorldTRS(*this, parent);
        const TransformComponent local = TransformHierarchy::DeriveLocalTransform(
            parentWorld, TransformHierarchy::ToTRS(world), entity.GetComponent<TransformComponent>());
        entity.GetComponent<TransformComponent>() = local;
        return;
    }
    TransformComponent& transform = entity.GetComponent<TransformComponent>();
    transform.Translation = world.Translation;
    transform.Scale = world.Scale;
    transform.SetRotation(world.Rotation);
}

// Takes the stored values to be in world space, so call it once after writing world values; a
// second call would convert the local result again.
void Scene::ConvertToLocalSpace(Entity entity)
{
    Entity parent = entity.GetParent();
    if (!parent.IsValid())
        return;
    const TransformTRS parentWorld = TransformHierarchy::GetWorldTRS(*this, parent);
    TransformComponent& transform = entity.GetComponent<TransformComponent>();
    transform = TransformHierarchy::DeriveLocalTransform(parentWorld, TransformHierarchy::ToTRS(transform), transform);
}

} // namespace Tovin
