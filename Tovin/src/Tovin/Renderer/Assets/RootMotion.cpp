#include <cmath>

#include "Tovin/Renderer/Assets/AnimationImportTracks.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Math/BoneTransform.h"

namespace Tovin::AnimationTracks {

namespace {

// Every transform here has scale 1: bone scale takes no part in root motion.
BoneTransform Rigid(const glm::vec3& translation, const glm::quat& rotation) { return {translation, 1.0f, rotation}; }

// The first pair of keys around t; a pair of keys at one time gives its first. Zero past the keys.
template <typename Key, typename Value, typename MixFn>
Value Sample(const std::vector<Key>& keys, float t, Value none, MixFn mix)
{
    for (size_t i = 0; i + 1 < keys.size(); i++) {
        if (t <= keys[i + 1].Time) {
            const float span = keys[i + 1].Time - keys[i].Time;
            const float f = span > 0.0f ? (t - keys[i].Time) / span : 0.0f;
            return mix(keys[i].Value, keys[i + 1].Value, f);
        }
    }
    return none;
}

glm::vec3 SampleTranslation(const ImportTrack& track, float t)
{
    return Sample(track.TranslationKeys, t, glm::vec3(0.0f),
                  [](const glm::vec3& a, const glm::vec3& b, float f) { return a + (b - a) * f; });
}

glm::quat SampleRotation(const ImportTrack& track, float t)
{
    return Sample(track.RotationKeys, t, glm::quat(0.0f, 0.0f, 0.0f, 0.0f),
                  [](const glm::quat& a, const glm::quat& b, float f) { return Slerp(a, b, f); });
}

BoneTransform SampleTrack(const ImportTrack& track, float t) { return Rigid(SampleTranslation(track, t), SampleRotation(track, t)); }

// Tracks 1 to n composed in order, each the child of the one before.
BoneTransform Chain(const std::vector<ImportTrack>& tracks, float t, uint32_t n)
{
    BoneTransform result;
    for (uint32_t k = 1; k <= n; k++)
        result = result * SampleTrack(tracks[k], t);
    return result;
}

// inverse(RM . P) . P for P the chain above the root bone, composed from the inverses in reverse order.
BoneTransform Removal(const std::vector<ImportTrack>& tracks, float t, uint32_t root)
{
    BoneTransform result;
    for (uint32_t k = root; k >= 1; k--)
        result = result * SampleTrack(tracks[k], t).Inverse();
    result = result * SampleTrack(tracks[0], t).Inverse();
    for (uint32_t k = 1; k <= root; k++)
        result = result * SampleTrack(tracks[k], t);
    return result;
}

} // namespace

void ExtractRootMotion(std::vector<ImportTrack>& tracks, uint32_t boneCount, const RootMotionSettings& settings)
{
    ImportTrack& motion = tracks[0];
    const uint32_t r = settings.RootBoneIndex;
    if (r >= boneCount) {
        TV_CORE_ERROR_TAG("Animation", "Root bone index {0} is out of range for a skeleton of {1} bones; root motion "
                          "not extracted", r, boneCount);
        SetIdentity(motion);
        return;
    }
    ImportTrack& root = tracks[r + 1];

    const glm::vec3 mask(settings.TranslationMask[0] ? 1.0f : 0.0f, settings.TranslationMask[1] ? 1.0f : 0.0f,
                         settings.TranslationMask[2] ? 1.0f : 0.0f);
    motion.TranslationKeys.clear();
    for (const TranslationKey& key : root.TranslationKeys)
        motion.TranslationKeys.push_back({key.Time, Chain(tracks, key.Time, r + 1).Translation * mask});
    motion.RotationKeys.clear();
    for (const RotationKey& key : root.RotationKeys) {
        glm::quat q = Chain(tracks, key.Time, r + 1).Rotation;
        for (int axis = 0; axis < 3; axis++)
            if (!settings.RotationMask[axis])
                q[axis] = 0.0f;
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        motion.RotationKeys.push_back({key.Time, length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    }

    const glm::vec3 firstTranslation = motion.TranslationKeys.front().Value;
    for (TranslationKey& key : motion.TranslationKeys)
        key.Value -= firstTranslation;
    const glm::quat firstRotation = glm::conjugate(motion.RotationKeys.front().Value);
    for (RotationKey& key : motion.RotationKeys)
        key.Value = firstRotation * key.Value;
    motion.ScaleKeys = {{0.0f, 1.0f}, {1.0f, 1.0f}};

    // The root bone keeps what the root motion does not carry: RM(t) applied to the entity restores the rest.
    std::vector<TranslationKey> translations = root.TranslationKeys;
    for (TranslationKey& key : translations) {
        const BoneTransform a = Removal(tracks, key.Time, r);
        key.Value = a.Translation + a.Rotation * key.Value;
    }
    std::vector<RotationKey> rotations = root.RotationKeys;
    for (RotationKey& key : rotations)
        key.Value = Removal(tracks, key.Time, r).Rotation * key.Value;
    root.TranslationKeys = std::move(translations);
    root.RotationKeys = std::move(rotations);

    if (settings.Discard)
        SetIdentity(motion);
}

} // namespace Tovin::AnimationTracks
