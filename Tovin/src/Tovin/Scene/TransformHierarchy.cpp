/*
 * Converts between local and world transforms. Going up, WorldTRS recurses to the root and Compose
 * applies each child on the way back; DeriveLocalTransform undoes one Compose step for a known
 * parent. Scale is multiplied and divided per axis, apart from rotation, which keeps the result
 * free of shear.
 */
#include "Tovin/Scene/TransformHierarchy.h"

#include <cmath>

#include "Tovin/Math/Math.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

constexpr float CollapsedScale = 1e-6f;

bool s_CollapsedScaleWarned = false; // process-wide; main thread only

glm::quat NormalizedOrIdentity(const glm::quat& q)
{
    const float length = std::sqrt(glm::dot(q, q));
    // A zero quaternion would divide by zero, so it becomes the identity; a NaN length fails the
    // comparison and ends there too.
    return length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void WarnCollapsedOnce(const char* component)
{
    if (s_CollapsedScaleWarned)
        return;
    s_CollapsedScaleWarned = true;
    TV_CORE_WARN("TransformHierarchy encountered a near-zero parent scale axis while deriving a local transform. "
                 "Preserving the existing local {0} component on collapsed axes.",
                 component);
}

} // namespace

TransformTRS TransformHierarchy::ToTRS(const TransformComponent& transform)
{
    return {transform.Translation, transform.Rotation, transform.Scale};
}

TransformTRS TransformHierarchy::Compose(const TransformTRS& parentWorld, const TransformComponent& child)
{
    TransformTRS world;
    // With a parent at (1,0,0), scale 2 and a 90 degree turn about Z, a child offset of (3,0,0)
    // scales to (6,0,0), turns to (0,6,0) and lands at (1,6,0).
    world.Translation = parentWorld.Translation + parentWorld.Rotation * (parentWorld.Scale * child.Translation);
    world.Rotation = NormalizedOrIdentity(parentWorld.Rotation * child.Rotation);
    world.Scale = parentWorld.Scale * child.Scale;
    return world;
}

TransformTRS TransformHierarchy::GetWorldTRS(Scene& scene, Entity entity)
{
    return WorldTRS(scene, entity, entity.GetComponent<TransformComponent>());
}

TransformTRS TransformHierarchy::GetWorldTRS(Scene& scene, Entity entity, const TransformComponent& local)
{
    return WorldTRS(scene, entity, local);
}

// The body of both overloads. It takes the entity by reference: one overload calling the other by value
// copied the Entity on the stack and stalled each call on that copy.
TransformTRS TransformHierarchy::WorldTRS(Scene& scene, const Entity& entity, const TransformComponent& local)
{
    const Entity parent = entity.GetParent();
    if (!parent.IsValid())
        return ToTRS(local);
    // For A over B over C this yields Compose(Compose(A, B), C), so the recursion goes as deep as
    // the entity has ancestors.
    return Compose(GetWorldTRS(scene, parent), local);
}

glm::mat4 TransformHierarchy::ToMatrix(const TransformTRS& trs)
{
    return Math::ComposeTransform(trs.Translation, trs.Rotation, trs.Scale);
}

TransformComponent TransformHierarchy::DeriveLocalTransform(const TransformTRS& parentWorld, const TransformTRS& world,
                                                            const TransformComponent& currentLocal)
{
    TransformComponent local = currentLocal;
    const glm::quat& p = parentWorld.Rotation;
    // Conjugate over squared length inverts a rotation that is not unit length as well, which
    // matters because ToTRS passes a root's rotation on unnormalized.
    const glm::quat inverse = glm::quat(p.w, -p.x, -p.y, -p.z) / glm::dot(p, p);
    const glm::vec3 offset = inverse * (world.Translation - parentWorld.Translation);

    for (int axis = 0; axis < 3; axis++) {
        // The magnitude is tested so that mirrored parents still divide: offset 6 under scale -2
        // gives -3.
        if (std::fabs(parentWorld.Scale[axis]) > CollapsedScale)
            local.Translation[axis] = offset[axis] / parentWorld.Scale[axis];
        else
            WarnCollapsedOnce("translation");
    }
    local.SetRotation(NormalizedOrIdentity(inverse * world.Rotation));
    for (int axis = 0; axis < 3; axis++) {
        if (std::fabs(parentWorld.Scale[axis]) > CollapsedScale)
            local.Scale[axis] = world.Scale[axis] / parentWorld.Scale[axis];
        else
            WarnCollapsedOnce("scale");
    }
    return local;
}

} // namespace Tovin
