#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/TrackCodec.h"

namespace Tovin {
class Animation;
class Skeleton;
} // namespace Tovin

namespace Tovin::AnimationGraph {

// The pose a pose-producing node owns and shows as its "Pose" out-stream: boneCount + 1 identity slots (slot
// 0 the clip's root track, slot i + 1 bone i), no duration and time 0.
Pose::Owned CreateNodePose(uint32_t boneCount);
// The pose seen as a graph value of the shared "Pose" type.
GraphValue::ValueView PoseView(Pose& pose);
// The header (root motion, duration and time; not the slot count) and the slots both poses have.
void CopyPose(const Pose& from, Pose& to);

// Writes decompressed track k into slot k of a pose; tracks past the pose's slots are dropped.
class PoseTrackWriter final : public TrackWriter {
public:
    void Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3& scale) override;

    Pose* Target = nullptr;
};

// How a node's clip is read: resolved from an animation asset handle only when the handle changes, sampled
// at a time into the node's pose, and carried through the bone map when the clip was made for another
// skeleton. Each clip-playing node owns one per clip. Clip points into a mesh source's clip cache; the
// sampler does not hold it.
struct ClipSampler {
    // What a node does with a new clip beyond resolving it: the player keeps its duration out of the pose,
    // the sample animation neither seeks nor decompresses until it samples.
    struct Change {
        bool WriteDuration = true;
        bool Decompress = true;
    };

    AssetHandle LastAnimation = 0;
    const Animation* Clip = nullptr;
    float SpeedFactor = 1.0f;
    DecompressionContext Context;
    Pose* DirectTarget = nullptr;
    Pose::Owned SourcePose;
    Pose* SourceTarget = nullptr; // SourcePose while retargeting, else null
    std::shared_ptr<const Tovin::BoneMap> BoneMap;
    glm::vec3 EndRootTranslation = {0.0f, 0.0f, 0.0f};
    glm::quat EndRootRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const Tovin::Skeleton* Skeleton = nullptr;

    // Resolves the handle and, with a clip, starts the node pose from the bind pose at `normalisedTime` of it.
    // A handle without an animation asset keeps the clip in use (SpeedFactor 1); an asset without a clip
    // clears it. A buffer the codec refuses leaves the context unset and the pose at the bind pose.
    void SetClip(AssetHandle handle, float normalisedTime, Change change);
    // The clip at `seconds` into the node pose (through the source pose when retargeting); nothing while the
    // context is unset.
    void Sample(float seconds);
    float GetDuration() const;

private:
    void Decompress();

    PoseTrackWriter m_Writer;
};

// The root-motion rule of every clip-playing node: the root slot's change from `before` to the slot now,
// across the clip's end (forwards) or start (backwards) when the time wrapped, into the pose's RootMotion
// (scale 1). rate gives the direction of play.
void WriteRootMotion(Pose& pose, const BoneTransform& before, float rate, float time, float previousTime,
                     const ClipSampler& sampler);

} // namespace Tovin::AnimationGraph
