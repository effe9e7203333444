#pragma once

#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

namespace Tovin {

// The key a mesh source keeps a clip under: its name and the root-motion settings it is imported with (the
// target skeleton is no part of it). The asset pack stores the key beside each clip, so it must be computed
// the same way bit for bit in every build.
uint64_t MakeAnimationKey(std::string_view name, bool extractRootMotion, uint32_t rootBoneIndex,
                          const glm::bvec3& rootTranslationMask, const glm::bvec3& rootRotationMask,
                          bool discardRootMotion);

} // namespace Tovin
