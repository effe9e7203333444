/*
 * Checks how root motion is split off a bone's animation: the masked axes of the root bone's
 * movement go to track 0, and the bone's own track keeps the rest. The extraction changes the
 * tracks in place, so the tests compare its result with a copy or a freshly built walk. Positions
 * are compared by component, rotations regardless of the quaternion's sign.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Support/LogCapture.h"
#include "Tovin/Renderer/Assets/AnimationImportTracks.h"
#include "Tovin/Math/BoneTransform.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The values here go up to 4, where neighbouring floats lie about 5e-7 apart, so this leaves room
// for some twenty rounding steps.
constexpr float Tolerance = 1e-5f;

// Track 0 for the root motion, then bones 0 and 1; bone 0 rotates about a tilted axis while moving in x and y,
// bone 1 turns about z and moves along its own x.
std::vector<ImportTrack> Walk()
{
    std::vector<ImportTrack> tracks(3);
    for (uint32_t i = 0; i < 3; i++) {
        // Identity comes first, so track 0 and the scale keys, which get nothing more below, hold
        // usable values.
        AnimationTracks::SetIdentity(tracks[i]);
        tracks[i].TrackIndex = i;
    }
    // angleAxis needs a unit axis. No component is zero, so the rotation has a part about each of
    // x, y and z.
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
    tracks[1].TranslationKeys = {{0.0f, {1, 0, 0}}, {0.5f, {2, 1, 0}}, {1.0f, {4, 2, 0}}};
    tracks[1].RotationKeys = {{0.0f, glm::angleAxis(0.2f, axis)}, {0.5f, glm::angleAxis(0.9f, axis)},
                              {1.0f, glm::angleAxis(1.6f, axis)}};
    // Bone 1 has keys only at 0 and 1, so a test that samples it cannot use 0.5.
    tracks[2].TranslationKeys = {{0.0f, {0, 1, 0}}, {1.0f, {0.5f, 1, 0}}};
    tracks[2].RotationKeys = {{0.0f, glm::angleAxis(0.0f, glm::vec3(0, 0, 1))}, {1.0f, glm::angleAxis(0.7f, glm::vec3(0, 0, 1))}};
    return tracks;
}

// The root is a bone index, one less than the index of its track: root 0 is animated by tracks[1].
RootMotionSettings Settings(uint32_t root, glm::bvec3 translation, glm::bvec3 rotation, bool discard = false)
{
    RootMotionSettings settings;
    settings.Extract = true;
    settings.RootBoneIndex = root;
    for (int axis = 0; axis < 3; axis++) {
        settings.TranslationMask[axis] = translation[axis];
        settings.RotationMask[axis] = rotation[axis];
    }
    settings.Discard = discard;
    return settings;
}

// Linear and spherical sampling at a key time of the list (the tests sample only at key times).
template <typename Key>
auto ValueAt(const std::vector<Key>& keys, float t)
{
    for (const Key& key : keys)
        if (std::abs(key.Time - t) < 1e-6f)
            return key.Value;
    // Notes the failure and returns the first value, so the caller can go on. The list must hold
    // at least one key, since front() on an empty vector is undefined.
    ADD_FAILURE() << "no key at " << t;
    return keys.front().Value;
}

// The scale is fixed at 1, because no track in these tests animates it.
BoneTransform TrackAt(const ImportTrack& track, float t)
{
    return {ValueAt(track.TranslationKeys, t), 1.0f, ValueAt(track.RotationKeys, t)};
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b, const std::string& what)
{
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(a[i], b[i], Tolerance) << what << " [" << i << "]";
}

// q and -q are the same rotation, so the absolute value of the dot product is taken; for unit
// quaternions it is 1 when both agree.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b, const std::string& what)
{
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, Tolerance) << what;
}

void ExpectIdentity(const ImportTrack& track)
{
    for (const TranslationKey& key : track.TranslationKeys)
        ExpectNear(key.Value, glm::vec3(0.0f), "root motion translation");
    for (const RotationKey& key : track.RotationKeys)
        ExpectSameRotation(key.Value, glm::quat(1, 0, 0, 0), "root motion rotation");
}

} // namespace

TEST(RootMotion, ClearMasksLeaveTheBoneAsItWas)
{
    std::vector<ImportTrack> tracks = Walk();
    // A copy has to be taken before the call, which overwrites the tracks.
    const std::vector<ImportTrack> before = tracks;
    AnimationTracks::ExtractRootMotion(tracks, 2, Settings(0, {false, false, false}, {false, false, false}));
    ExpectIdentity(tracks[0]);
    // One index serves both lists, since bone 0 has three translation and three rotation keys at
    // the same times.
    for (size_t k = 0; k < before[1].TranslationKeys.size(); k++) {
        ExpectNear(tracks[1].TranslationKeys[k].Value, before[1].TranslationKeys[k].Value, "bone translation");
        ExpectSameRotation(tracks[1].RotationKeys[k].Value, before[1].RotationKeys[k].Value, "bone rotation");
    }
}

TEST(RootMotion, MaskedTranslationMovesIntoTrackZeroRelativeToTheFirstKey)
{
    for (const bool discard : {false, true}) {
        std::vector<ImportTrack> tracks = Walk();
        AnimationTracks::ExtractRootMotion(tracks, 2, Settings(0, {true, false, true}, {false, false, false}, discard));
        if (discard)
            ExpectIdentity(tracks[0]);
        for (const float t : {0.0f, 0.5f, 1.0f}) {
            const glm::vec3 original = ValueAt(Walk()[1].TranslationKeys, t);
            // At time 1 the bone's x is 4 and its first x is 1, so track 0 holds 3. The unmasked y
            // stays at 0 there, and the bone is left at (1, 2, 0).
            if (!discard)
                ExpectNear(ValueAt(tracks[0].TranslationKeys, t), {original.x - 1.0f, 0.0f, 0.0f}, "root motion");
            // The bone keeps its y and holds its first x, whether or not the root motion is kept.
            ExpectNear(ValueAt(tracks[1].TranslationKeys, t), {1.0f, original.y, 0.0f}, "bone");
        }
        EXPECT_EQ(tracks[0].ScaleKeys.size(), 2u);
    }
}

TEST(RootMotion, ARotationMaskKeepsTheTwistAboutThatAxis)
{
    std::vector<ImportTrack> tracks = Walk();
    AnimationTracks::ExtractRootMotion(tracks, 2, Settings(0, {false, false, false}, {false, true, false}));
    // Keeps w and the y part and normalizes, which leaves the rotation about y alone and drops the
    // tilt of the axis.
    auto twist = [](const glm::quat& q) { return glm::normalize(glm::quat(q.w, 0.0f, q.y, 0.0f)); };
    const std::vector<ImportTrack> original = Walk();
    const glm::quat first = twist(original[1].RotationKeys[0].Value);
    for (const RotationKey& key : original[1].RotationKeys) {
        // The conjugate of a unit quaternion is its inverse, so this is the twist since the first
        // key; for the first key itself it gives the identity.
        const glm::quat expected = glm::conjugate(first) * twist(key.Value);
        ExpectSameRotation(ValueAt(tracks[0].RotationKeys, key.Time), expected, "twist");
    }
    ExpectSameRotation(tracks[0].RotationKeys[0].Value, glm::quat(1, 0, 0, 0), "first key");
}

TEST(RootMotion, RootMotionTimesTheStrippedBoneRestoresTheModelSpaceTransform)
{
    // Root bone 1, below bone 0: the removal is taken in bone 0's space.
    std::vector<ImportTrack> tracks = Walk();
    AnimationTracks::ExtractRootMotion(tracks, 2, Settings(1, {true, true, false}, {true, false, true}));
    const std::vector<ImportTrack> original = Walk();
    // Only the times at which both bones have a key.
    for (const float t : {0.0f, 1.0f}) {
        const BoneTransform parent = TrackAt(original[1], t);
        const BoneTransform expected = parent * TrackAt(original[2], t);
        // Order matters: the root motion goes in front of the whole chain, parent first and then
        // the stripped bone. The product must equal the parent times the original bone.
        const BoneTransform restored = TrackAt(tracks[0], t) * (parent * TrackAt(tracks[2], t));
        ExpectNear(restored.Translation, expected.Translation, "translation");
        ExpectSameRotation(restored.Rotation, expected.Rotation, "rotation");
    }
}

TEST(RootMotion, BadRootBonesAndRepeatedKeyTimesAreHandled)
{
    {
        std::vector<ImportTrack> tracks = Walk();
        LogCapture log;
        AnimationTracks::ExtractRootMotion(tracks, 2, Settings(9, {true, true, true}, {true, true, true}));
        EXPECT_TRUE(log.Contains("error: [Animation] Root bone index 9 is out of range for a skeleton of 2 bones; root "
                                 "motion not extracted"))
            << log.Text();
        ExpectIdentity(tracks[0]);
        // Compared exactly, since a refused root index must leave the keys untouched.
        EXPECT_EQ(tracks[1].TranslationKeys[2].Value, glm::vec3(4, 2, 0));
    }
    std::vector<ImportTrack> tracks = Walk();
    // Two keys share time 0, so the span between them has no length. Dividing by it when
    // interpolating would give infinity or NaN, and the loop below would catch either.
    tracks[1].TranslationKeys = {{0.0f, {1, 0, 0}}, {0.0f, {3, 0, 0}}, {1.0f, {4, 0, 0}}};
    AnimationTracks::ExtractRootMotion(tracks, 2, Settings(0, {true, true, true}, {true, true, true}));
    for (const ImportTrack& track : tracks)
        for (const TranslationKey& key : track.TranslationKeys)
            for (int axis = 0; axis < 3; axis++)
                EXPECT_TRUE(std::isfinite(key.Value[axis]));
}
