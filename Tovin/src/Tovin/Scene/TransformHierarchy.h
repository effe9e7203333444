#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Scene;

// Translation, rotation and scale of a world or local transform; no shear.
struct TransformTRS {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 Scale = {1.0f, 1.0f, 1.0f};
};

// World transforms from the local TransformComponents along the ParentHandle chain. Nothing is cached:
// every call walks the chain again. Main thread only.
class TransformHierarchy {
public:
    // Euler angles are dropped.
    static TransformTRS ToTRS(const TransformComponent& transform);
    // The child's world transform: the parent's scale applies to the child's offset before the
    // parent's rotation.
    static TransformTRS Compose(const TransformTRS& parentWorld, const TransformComponent& child);
    // A parent UUID the scene does not know ends the chain: that entity counts as a root.
    static TransformTRS GetWorldTRS(Scene& scene, Entity entity);
    // The same, for a caller that holds the entity's own TransformComponent already.
    static TransformTRS GetWorldTRS(Scene& scene, Entity entity, const TransformComponent& local);
    static glm::mat4 ToMatrix(const TransformTRS& trs);
    // The local transform giving `world` under `parentWorld`. An axis whose parent scale is at most
    // 1e-6 cannot be divided by and keeps the current local translation or scale; the first such
    // axis in the process logs one warning. Fields other than translation, rotation and scale are
    // those of currentLocal.
    static TransformComponent DeriveLocalTransform(const TransformTRS& parentWorld, const TransformTRS& world,
                                                   const TransformComponent& currentLocal);

private:
    static TransformTRS WorldTRS(Scene& scene, const Entity& entity, const TransformComponent& local);
};

} // namespace Tovin
