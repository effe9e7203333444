#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class MeshSource;
class Scene;
class Skeleton;
struct AnimationComponent;
struct SubmeshComponent;

// Skinned meshes and animation components name their bones by entity. These find those entities in a
// scene's trees and compose the bone matrices from their transforms. Main thread only.
class SceneBones {
public:
    // The bone links of the scene's reads and prefab copies (SceneHooks), installed by the systems' start-up.
    static void Install();
    // The skeleton an animation component's graph animates (null without one); the animation graph system,
    // which stands above the renderer, installs it at start-up. Until then animations match no bones.
    using AnimationSkeletonFn = const Skeleton* (*)(const AnimationComponent& animation);
    static void SetAnimationSkeleton(AnimationSkeletonFn skeleton);

    // Rebuilds the bone lists of the tree at entity: meshes searched up to entity, animations up to their
    // top-most animated ancestor. Used after a scene or prefab tree is created.
    static void BuildBoneEntityIds(Scene& scene, Entity entity);
    static void BuildMeshBoneEntityIds(Scene& scene, Entity entity, Entity root);
    static void BuildAnimationBoneEntityIds(Scene& scene, Entity entity, Entity root);
    // One matrix per id: the bone entity's local transform (the bind pose when the entity is gone)
    // composed down the skeleton. Ids past the skeleton's bones, and bones whose parent index does not
    // come before them, keep a zero matrix.
    static std::vector<glm::mat4> GetModelSpaceBoneTransforms(Scene& scene, const std::vector<UUID>& boneEntityIds,
                                                              const Ref<MeshSource>& meshSource);
    // For each bone, the UUID of the entity with its name, searched from start upward until the root's
    // parent (0 when none); empty when no bone matched.
    static std::vector<UUID> FindBoneEntityIds(Scene& scene, Entity start, Entity root, const Skeleton* skeleton);
    // Rotation and scale that the bone root's ancestors below top apply.
    static glm::mat3 GetBonesRootRotationScale(Scene& scene, Entity top, const std::vector<UUID>& boneEntityIds);
};

} // namespace Tovin
