#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct aiScene;

namespace Tovin {

class Animation;
class Skeleton;

// Skeletons and compressed clips from a model scene the caller has read (and keeps). Stateless; warnings are
// logged with the tag "Animation".
class AnimationImporter {
public:
    static constexpr uint32_t NotFound = 0xFFFFFFFF;

    // The scene's clip names, each the text after its last '|' (the whole name without one); empty for null.
    static std::vector<std::string> GetAnimationNames(const aiScene* scene);
    // The first clip whose trimmed name is `name`, or NotFound.
    static uint32_t FindAnimationIndex(const aiScene* scene, std::string_view name);
    // The bones the meshes name and the nodes the clips move, with the nodes between them, in depth-first
    // order under one root bone; null for a null scene or one without bones.
    static std::unique_ptr<Skeleton> ImportSkeleton(const aiScene* scene);
    // The product of the transforms above the node of bone 0, from the scene root down (the identity when
    // there is no such node).
    static glm::mat4 GetSkeletonRootTransform(const aiScene* scene, const Skeleton* skeleton);
    // Clip `index` for the skeleton: tracks extracted (with root motion moved into track 0 when asked),
    // resampled to one common count and compressed; null for a null scene or skeleton, an index past the clips,
    // or a compression failure (logged).
    static std::unique_ptr<Animation> ImportAnimation(const aiScene* scene, uint32_t index, const Skeleton* skeleton,
                                                      bool extractRootMotion, uint32_t rootBoneIndex,
                                                      const bool* rootTranslationMask, const bool* rootRotationMask,
                                                      bool discardRootMotion);
};

} // namespace Tovin
