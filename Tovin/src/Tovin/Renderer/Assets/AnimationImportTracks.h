#pragma once

// The track table a clip is built from: internal to the animation importer (and its tests).

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct aiAnimation;

namespace Tovin {

class Skeleton;

// Key times are normalised: 0 is the clip's start, 1 its end.
struct TranslationKey {
    float Time = 0.0f;
    glm::vec3 Value = {0.0f, 0.0f, 0.0f};
};
struct RotationKey {
    float Time = 0.0f;
    glm::quat Value = {1.0f, 0.0f, 0.0f, 0.0f};
};
struct ScaleKey {
    float Time = 0.0f;
    float Value = 1.0f; // uniform
};

// Track 0 is the root-motion track, track i + 1 bone i. After extraction every list holds at least two keys,
// the first at 0 and the last at 1, ascending; after resampling every list of every track the same number.
struct ImportTrack {
    std::vector<TranslationKey> TranslationKeys;
    std::vector<RotationKey> RotationKeys;
    std::vector<ScaleKey> ScaleKeys;
    uint32_t TrackIndex = 0;
};

struct RootMotionSettings {
    bool Extract = false;
    uint32_t RootBoneIndex = 0;
    bool TranslationMask[3] = {false, false, false}; // a set flag keeps that axis in the root motion
    bool RotationMask[3] = {false, false, false};    // a set flag keeps that quaternion component
    bool Discard = false;                            // strip the root bone, keep no root motion
};

struct ExtractedTracks {
    std::vector<ImportTrack> Tracks;
    double Duration = 1.0; // in ticks, from the earliest key to the clip's end
};

namespace AnimationTracks {
    // One track per bone plus the root-motion track, from the clip's channels (the first channel naming a
    // bone wins); bones without a channel hold their bind pose.
    ExtractedTracks Extract(const aiAnimation& animation, const Skeleton& skeleton, const RootMotionSettings& rootMotion);
    // Every list to the same count N (the largest, at least 2) of evenly spaced keys; returns N.
    uint32_t Resample(std::vector<ImportTrack>& tracks);
    // Moves the root bone's masked movement into track 0 (relative to its first key) and out of the bone.
    // An index past the bones is an error (logged) that leaves track 0 the identity.
    void ExtractRootMotion(std::vector<ImportTrack>& tracks, uint32_t boneCount, const RootMotionSettings& settings);
    // Two keys at 0 and 1 each: zero translation, identity rotation, scale 1.
    void SetIdentity(ImportTrack& track);
    // Shortest-path spherical interpolation, a plain component mix when the two are about equal.
    glm::quat Slerp(const glm::quat& a, glm::quat b, float f);
}

} // namespace Tovin
