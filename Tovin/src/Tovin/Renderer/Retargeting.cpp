/*
 * Carries an animated pose from one skeleton to another that may differ in proportions, rest pose
 * and up axis. GetBoneMap pairs bones by canonical name and caches the result per skeleton pair;
 * RetargetPose takes such a map and writes the matched bones of the target pose. ForgetSkeleton
 * removes a skeleton's maps from the cache.
 */
#include "Tovin/Renderer/Retargeting.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "Tovin/Renderer/Skeleton.h"

namespace Tovin {

namespace {

// Keyed by skeleton ids, which are never reused, so a new skeleton at a freed one's address gets a map of
// its own. Lookups and inserts take the mutex; a destroyed skeleton's entries are erased under it. Never
// destroyed, so skeletons that die during static destruction still find it.
struct BoneMapCache {
    std::mutex Mutex;
    // The key is source then target, so the two directions between a pair of skeletons are
    // separate entries.
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<const BoneMap>> Maps;
};

BoneMapCache& Cache()
{
    static BoneMapCache* s_Cache = new BoneMapCache();
    return *s_Cache;
}

// The map has one slot per source bone, holding the target bone's index or NullIndex. Names are
// canonicalized in local copies, so the skeletons stay unchanged. When target names repeat, the
// first match wins.
std::shared_ptr<const BoneMap> BuildBoneMap(const Skeleton& source, const Skeleton& target)
{
    std::vector<std::string> sourceNames = source.GetBoneNames();
    std::vector<std::string> targetNames = target.GetBoneNames();
    Retargeting::CanonicalizeBoneNames(sourceNames);
    Retargeting::CanonicalizeBoneNames(targetNames);
    auto map = std::make_shared<BoneMap>(sourceNames.size(), Skeleton::NullIndex);
    for (size_t i = 0; i < sourceNames.size(); i++) {
        // A bone named "root" stays unmapped; RetargetPose then treats the bone after it as the
        // root.
        if (sourceNames[i] == "root")
            continue;
        for (size_t t = 0; t < targetNames.size(); t++) {
            if (targetNames[t] == sourceNames[i]) {
                (*map)[i] = uint32_t(t);
                break;
            }
        }
    }
    return map;
}

// The comparison is exact, so the slightest difference takes the corrected path.
bool SameRotation(const glm::quat& a, const glm::quat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

std::shared_ptr<const BoneMap> Retargeting::GetBoneMap(const Skeleton* source, const Skeleton* target)
{
    BoneMapCache& cache = Cache();
    const std::pair<uint64_t, uint64_t> key{source->GetID(), target->GetID()};
    {
        std::lock_guard lock(cache.Mutex);
        if (auto it = cache.Maps.find(key); it != cache.Maps.end())
            return it->second;
    }
    // Built outside the lock; when another thread stored the pair first, its map is the one handed out.
    std::shared_ptr<const BoneMap> built = BuildBoneMap(*source, *target);
    std::lock_guard lock(cache.Mutex);
    // emplace leaves an existing entry alone.
    return cache.Maps.emplace(key, std::move(built)).first->second;
}

// Drops maps where the skeleton is on either side. A map already handed out stays valid through
// its shared_ptr.
void Retargeting::ForgetSkeleton(uint64_t skeletonID)
{
    BoneMapCache& cache = Cache();
    std::lock_guard lock(cache.Mutex);
    std::erase_if(cache.Maps, [skeletonID](const auto& entry) {
        return entry.first.first == skeletonID || entry.first.second == skeletonID;
    });
}

size_t Retargeting::GetCachedBoneMapCount()
{
    BoneMapCache& cache = Cache();
    std::lock_guard lock(cache.Mutex);
    return cache.Maps.size();
}

// Element 0 of a pose stands before the bones and is copied as it is; bone i sits at element i +
// 1. Unmatched target bones, all scales and non-root translations are not written, so the caller
// has to fill target beforehand.
void Retargeting::RetargetPose(std::span<const BoneTransform> source, std::span<BoneTransform> target,
                               const Skeleton& sourceSkeleton, const Skeleton& targetSkeleton, const BoneMap& map)
{
    if (source.empty() || target.empty())
        return;
    target[0] = source[0];

    const bool corrected = !SameRotation(sourceSkeleton.GetUpAxisRotation(), targetSkeleton.GetUpAxisRotation());
    BoneTransform correction, inverseCorrection;
    if (corrected) {
        const glm::quat h = glm::conjugate(sourceSkeleton.GetUpAxisRotation()) * targetSkeleton.GetUpAxisRotation();
        // The rotation between the two up axes is applied on one side of the source's motion and
        // its inverse on the other, which re-expresses that motion in the target's axes. Dividing
        // by the squared length keeps the inverse right for a quaternion that is not quite unit
        // length.
        correction.Rotation = h;
        inverseCorrection.Rotation = glm::conjugate(h) / glm::dot(h, h);
    }

    // The smallest count wins: 60 bones and 60 map slots with a 51-element pose give 50 bones.
    const uint32_t sourceBones = uint32_t(std::min<size_t>({sourceSkeleton.GetBoneCount(), map.size(), source.size() - 1}));
    const uint32_t targetBones = targetSkeleton.GetBoneCount();
    for (uint32_t i = 0; i < sourceBones; i++) {
        const uint32_t t = map[i];
        if (t >= targetBones || size_t(t) + 1 >= target.size())
            continue;
        // The root is bone 0, or bone 1 when bone 0 has no match.
        const bool isRoot = i == 0 || (i == 1 && map[0] == Skeleton::NullIndex);
        const BoneTransform& animated = source[i + 1];
        BoneTransform local;
        local.Scale = sourceSkeleton.GetBoneScales()[i];
        local.Rotation = animated.Rotation;
        // Other bones use the source's rest translation, so animated offsets do not carry over.
        local.Translation = isRoot ? animated.Translation : sourceSkeleton.GetBoneTranslations()[i];

        const uint32_t sourceParent = sourceSkeleton.GetParentBoneIndex(i);
        // A bone without a parent gets a default transform.
        const BoneTransform parentBind =
            sourceParent < sourceSkeleton.GetBoneCount() ? sourceSkeleton.GetBindPoseTransform(sourceParent) : BoneTransform{};
        const BoneTransform& inverseBind = sourceSkeleton.GetInverseBindPoseTransform(i);
        const BoneTransform& targetBind = targetSkeleton.GetBindPoseTransform(t);
        const uint32_t targetParent = targetSkeleton.GetParentBoneIndex(t);
        const BoneTransform targetParentInverse =
            targetParent < targetBones ? targetSkeleton.GetInverseBindPoseTransform(targetParent) : BoneTransform{};

        // Read from the middle: the animated bone placed under its parent's bind pose, times the
        // inverse bind, is the change from rest. That change is applied to the target's bind pose
        // and brought into its parent's space. A source bone at rest gives no change, so the
        // target bone lands in its own rest pose.
        const BoneTransform result =
            corrected ? ((((targetParentInverse * inverseCorrection) * parentBind) * local) * inverseBind) *
                            (correction * targetBind)
                      : (targetParentInverse * ((parentBind * local) * inverseBind)) * targetBind;
        target[t + 1].Rotation = result.Rotation;
        if (isRoot)
            target[t + 1].Translation = result.Translation;
    }
}

} // namespace Tovin
