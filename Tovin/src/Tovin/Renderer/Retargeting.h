#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Tovin/Math/BoneTransform.h"

namespace Tovin {

class Skeleton;

// Per source bone, the target bone that receives it, or Skeleton::NullIndex.
using BoneMap = std::vector<uint32_t>;

namespace Retargeting {
    // Rewrites every name into the canonical vocabulary ('hips', 'spine.0', 'arm.l.1', ...) in four passes:
    // lower case, StripBonePrefixes, MapToCanonicalName per name, NumberBoneChains.
    void CanonicalizeBoneNames(std::vector<std::string>& names);
    // Drops the prefix all names share (with two names or more; "root" takes no part), then StripNamePrefix.
    void StripBonePrefixes(std::vector<std::string>& names);
    // Keeps the text after the last ':' and removes one of "def-", "bip_c_", "bip_", "sec_", "adj_".
    void StripNamePrefix(std::string& name);
    // Side words and letters become a ".l"/".r" suffix, the first alias found becomes its part's name, and a
    // trailing number (with the separator before it) is cut.
    void MapToCanonicalName(std::string& name);
    // Each name of a chain ("arm.l", "spine", "thumb.r", ...) gets "." and its place in that chain, in list order.
    void NumberBoneChains(std::vector<std::string>& names);

    // The map of the pair, built from canonical names on the first request and cached for the pair's
    // lifetime; (A, B) and (B, A) are different maps. Any thread. The cache keys skeletons by their ids,
    // and a skeleton's destructor drops its maps (holders keep theirs through the shared pointer).
    std::shared_ptr<const BoneMap> GetBoneMap(const Skeleton* source, const Skeleton* target);
    // The source pose's animated rotations, relative to its bind pose in model space, carried onto the
    // target's bind pose and corrected for differing up axes; the root bone also carries its translation.
    // Slot 0 is copied whole; target slots no source bone maps to keep their values (fill them with the bind
    // pose first). Map entries past the target's bones or the target slots are skipped.
    void RetargetPose(std::span<const BoneTransform> source, std::span<BoneTransform> target,
                      const Skeleton& sourceSkeleton, const Skeleton& targetSkeleton, const BoneMap& map);

    // Drops every cached map of the skeleton; its destructor calls this.
    void ForgetSkeleton(uint64_t skeletonID);
    // The number of cached maps (tests).
    size_t GetCachedBoneMapCount();
}

} // namespace Tovin
