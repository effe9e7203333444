/*
 * Turns one clip of a model scene into key lists for a skeleton, with key times normalised to
 * 0..1. Extract runs first: it matches channels to bones by name, giving root motion track 0 and
 * bone b track b + 1. Resample then brings the lists to one common count of evenly spaced keys. It
 * depends on lists of at least two keys in time order, the first at 0 and the last at 1.
 */
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include <assimp/anim.h>

#include "Tovin/Renderer/Assets/AnimationImportTracks.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationTracks {

namespace {

// Start is the earliest key among the skeleton's channels, and Duration is above 0. With Start 10
// and Duration 40, a key at tick 30 gets the time 0.5.
struct KeyTimes {
    double Start = 0.0;
    double Duration = 1.0;
    float Normalise(double time) const
    {
        const float t = float((time - Start) / Duration);
        // std::clamp lets a NaN through, so that case is turned into 0 first; times past either
        // end land on 0 or 1.
        return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    }
};

// Keys in order, plus a key at 0 before a first key that starts later and one at 1 after a last that ends earlier.
template <typename Key, typename Source, typename Convert>
void FillKeys(std::vector<Key>& keys, const Source* source, unsigned count, const KeyTimes& times, Convert convert)
{
    keys.clear();
    keys.reserve(count + 2);
    for (unsigned k = 0; k < count; k++) {
        const float t = times.Normalise(source[k].mTime);
        const auto value = convert(source[k].mValue);
        if (k == 0 && t > 0.0f)
            keys.push_back({0.0f, value});
        keys.push_back({t, value});
    }
    if (!keys.empty() && keys.back().Time < 1.0f)
        keys.push_back({1.0f, keys.back().Value});
}

template <typename Key, typename Value>
void TwoKeys(std::vector<Key>& keys, const Value& value)
{
    keys = {{0.0f, value}, {1.0f, value}};
}

// A channel that lacks one kind of key gets the identity for that kind. The skeleton's own
// transform is used only in Extract, for a bone without a channel.
void FillBoneTrack(ImportTrack& track, const aiNodeAnim& channel, const std::string& bone, const KeyTimes& times)
{
    if (channel.mNumPositionKeys > 0) {
        FillKeys(track.TranslationKeys, channel.mPositionKeys, channel.mNumPositionKeys, times,
                 [](const aiVector3D& v) { return glm::vec3(v.x, v.y, v.z); });
    } else {
        TV_CORE_WARN_TAG("Animation", "No translation track found for bone '{}'", bone);
        TwoKeys(track.TranslationKeys, glm::vec3(0.0f));
    }
    if (channel.mNumRotationKeys > 0) {
        FillKeys(track.RotationKeys, channel.mRotationKeys, channel.mNumRotationKeys, times,
                 [](const aiQuaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); });
    } else {
        TV_CORE_WARN_TAG("Animation", "No rotation track found for bone '{}'", bone);
        TwoKeys(track.RotationKeys, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    if (channel.mNumScalingKeys > 0) {
        for (unsigned k = 0; k < channel.mNumScalingKeys; k++) {
            const aiVector3D& s = channel.mScalingKeys[k].mValue;
            if (std::abs(s.x - s.y) > 1e-5f || std::abs(s.x - s.z) > 1e-5f)
                TV_CORE_WARN_TAG("Animation", "Non-uniform scale found for bone '{}'!  Tovin animation system does not "
                                 "support this and will assume uniform scale (using x-component).", bone);
        }
        FillKeys(track.ScaleKeys, channel.mScalingKeys, channel.mNumScalingKeys, times,
                 [](const aiVector3D& v) { return v.x; });
    } else {
        TV_CORE_WARN_TAG("Animation", "No scale track found for bone '{}'", bone);
        TwoKeys(track.ScaleKeys, 1.0f);
    }
}

template <typename Key>
double FirstTime(const Key* keys, unsigned count)
{
    return count > 0 ? keys[0].mTime : std::numeric_limits<double>::max();
}

glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, float f) { return a + (b - a) * f; }
float Mix(float a, float b, float f) { return a + (b - a) * f; }
glm::quat Mix(const glm::quat& a, const glm::quat& b, float f) { return Slerp(a, b, f); }

// Normalised key times this close count as the same time: a key time converted from ticks and a sample time
// computed in steps differ by rounding only.
constexpr float KeyTimeTolerance = 1e-6f;

// Needs a count of at least 2 and at least two keys. The first and last key are copied as they
// are; only the samples between them are computed.
template <typename Key>
void ResampleList(std::vector<Key>& keys, uint32_t count, float step)
{
    // Keys already evenly spaced (to rounding) only take the exact sample times.
    if (keys.size() == count) {
        bool even = true;
        for (uint32_t k = 1; k + 1 < count && even; k++)
            even = std::abs(keys[k].Time - float(k) * step) <= KeyTimeTolerance;
        if (even) {
            for (uint32_t k = 1; k + 1 < count; k++)
                keys[k].Time = float(k) * step;
            return;
        }
    }
    std::vector<Key> resampled;
    resampled.reserve(count);
    resampled.push_back(keys.front());
    // Samples and keys both ascend, so j never moves back. With keys at 0, 0.5 and 1 and a step of
    // 0.25, the sample at 0.25 mixes the first two keys at f = 0.5, and the one at 0.5 takes the
    // second key unchanged.
    size_t j = 1;
    for (uint32_t k = 1; k + 1 < count; k++) {
        const float t = float(k) * step;
        while (j < keys.size() && keys[j].Time < t)
            j++;
        const size_t hi = std::min(j, keys.size() - 1), lo = hi - 1;
        const float span = keys[hi].Time - keys[lo].Time;
        const float f = span > 0.0f ? (t - keys[lo].Time) / span : 0.0f;
        // A key on a sample time (to rounding) is taken as it is.
        if (t - keys[lo].Time <= KeyTimeTolerance)
            resampled.push_back({t, keys[lo].Value});
        else if (keys[hi].Time - t <= KeyTimeTolerance)
            resampled.push_back({t, keys[hi].Value});
        else
            resampled.push_back({t, Mix(keys[lo].Value, keys[hi].Value, f)});
    }
    resampled.push_back(keys.back());
    keys = std::move(resampled);
}

} // namespace

glm::quat Slerp(const glm::quat& a, glm::quat b, float f)
{
    float d = glm::dot(a, b);
    // A quaternion and its negative are the same rotation; negating b here takes the shorter way
    // round.
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    // Near 1 the sine used as divisor approaches 0, and rounding can push d above 1, where acos
    // gives NaN; a plain blend covers both.
    if (d > 0.99999988f)
        return a * (1.0f - f) + b * f;
    const float angle = std::acos(d);
    return (a * std::sin((1.0f - f) * angle) + b * std::sin(f * angle)) / std::sin(angle);
}

void SetIdentity(ImportTrack& track)
{
    TwoKeys(track.TranslationKeys, glm::vec3(0.0f));
    TwoKeys(track.RotationKeys, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    TwoKeys(track.ScaleKeys, 1.0f);
}

ExtractedTracks Extract(const aiAnimation& animation, const Skeleton& skeleton, const RootMotionSettings& rootMotion)
{
    const uint32_t boneCount = skeleton.GetBoneCount();
    std::unordered_map<std::string, uint32_t> trackOfBone;
    // Track 0 is kept for root motion, hence bone + 1. emplace keeps the first of two bones with
    // the same name.
    for (uint32_t bone = 0; bone < boneCount; bone++)
        trackOfBone.emplace(skeleton.GetBoneNames()[bone], bone + 1);

    std::vector<const aiNodeAnim*> channels(boneCount + 1, nullptr);
    for (unsigned c = 0; animation.mChannels && c < animation.mNumChannels; c++) {
        const aiNodeAnim* channel = animation.mChannels[c];
        auto it = trackOfBone.find(channel->mNodeName.C_Str());
        // The first channel for a bone wins. Channels of nodes outside the skeleton are dropped,
        // so they do not affect the start time.
        if (it != trackOfBone.end() && !channels[it->second])
            channels[it->second] = channel;
    }

    ExtractedTracks result;
    result.Tracks.resize(boneCount + 1);
    for (uint32_t i = 0; i <= boneCount; i++)
        result.Tracks[i].TrackIndex = i;

    double start = std::numeric_limits<double>::max();
    for (const aiNodeAnim* channel : channels) {
        if (!channel)
            continue;
        start = std::min({start, FirstTime(channel->mPositionKeys, channel->mNumPositionKeys),
                          FirstTime(channel->mRotationKeys, channel->mNumRotationKeys),
                          FirstTime(channel->mScalingKeys, channel->mNumScalingKeys)});
    }
    // Keys from tick 10 in a clip of 50 ticks give a duration of 40. When no channel matches,
    // start is still the largest double, the difference is negative and 1 is used.
    const double duration = animation.mDuration - start;
    result.Duration = duration > 0.0 ? duration : 1.0;
    const KeyTimes times{start, result.Duration};

    for (uint32_t i = 1; i <= boneCount; i++) {
        const std::string& bone = skeleton.GetBoneNames()[i - 1];
        ImportTrack& track = result.Tracks[i];
        if (!channels[i]) {
            TV_CORE_WARN_TAG("Animation", "No animation tracks found for bone '{}'", bone);
            TwoKeys(track.TranslationKeys, skeleton.GetBoneTranslations()[i - 1]);
            TwoKeys(track.RotationKeys, skeleton.GetBoneRotations()[i - 1]);
            TwoKeys(track.ScaleKeys, skeleton.GetBoneScales()[i - 1]);
            continue;
        }
        FillBoneTrack(track, *channels[i], bone, times);
    }

    // Comes after the bone tracks are filled, as root motion is taken from them. Without it, track
    // 0 still needs keys for Resample.
    if (rootMotion.Extract)
        ExtractRootMotion(result.Tracks, boneCount, rootMotion);
    else
        SetIdentity(result.Tracks[0]);
    return result;
}

uint32_t Resample(std::vector<ImportTrack>& tracks)
{
    // Starting at 2 keeps count - 1 above 0. Lists of 2, 5 and 3 keys all end up with 5, at a step
    // of 0.25.
    size_t largest = 2;
    for (const ImportTrack& track : tracks)
        largest = std::max({largest, track.TranslationKeys.size(), track.RotationKeys.size(), track.ScaleKeys.size()});
    const uint32_t count = uint32_t(largest);
    const float step = 1.0f / float(count - 1);
    for (ImportTrack& track : tracks) {
        ResampleList(track.TranslationKeys, count, step);
        ResampleList(track.RotationKeys, count, step);
        ResampleList(track.ScaleKeys, count, step);
    }
    return count;
}

} // namespace Tovin::AnimationTracks
