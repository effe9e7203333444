/*
 * Folds a clip's name and import settings into one 64-bit key.
 */
#include "Tovin/Renderer/AnimationKey.h"

#include "Tovin/Core/Hash.h"

namespace Tovin {

uint64_t MakeAnimationKey(std::string_view name, bool extractRootMotion, uint32_t rootBoneIndex,
                          const glm::bvec3& rootTranslationMask, const glm::bvec3& rootRotationMask,
                          bool discardRootMotion)
{
    uint64_t key = 0;
    // Flags are widened to uint32_t and the arguments go in one fixed order; another width or
    // order may change the result and miss keys already stored in packs.
    Hash::HashCombine(key, name, uint32_t(extractRootMotion), rootBoneIndex, uint32_t(rootTranslationMask.x),
                      uint32_t(rootTranslationMask.y), uint32_t(rootTranslationMask.z), uint32_t(rootRotationMask.x),
                      uint32_t(rootRotationMask.y), uint32_t(rootRotationMask.z), uint32_t(discardRootMotion));
    return key;
}

} // namespace Tovin
