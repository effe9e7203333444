#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Asset/MotionAsset.h"
#include "Tovin/MotionGraph/Tracks/JointStatesTrackWriter.h"
#include "Tovin/MotionGraph/Tracks/TracksContext.h"

struct mjModel_;

namespace Tovin::MotionGraph {

// How a clip-playing node reads its motion asset: embedded in the node, writing into the node's own
// joint-state output, and resolved again only when the node's motion handle changes. Clip points into an
// asset the asset manager keeps; the sampler does not hold it.
struct MotionSampler {
    MotionTracks::TracksContext Context;
    MotionTracks::JointStatesTrackWriter Writer;
    AssetHandle CachedMotion = 0;
    const CompressedMotion* Clip = nullptr;

    explicit MotionSampler(JointStates& target) { Writer.Target = &target; }

    // Looks the handle up; a handle without a motion asset keeps the clip in use. With a clip: the target
    // goes to the model's rest pose, the offsets are (0, 0) for a clip driving every coordinate and (7, 6)
    // otherwise, and the context is bound to the clip's tracks. The caller stores the handle.
    void Resolve(AssetHandle handle, const mjModel_* model);
    // Writes every track at `seconds` into the target; nothing while no buffer is bound.
    void SampleAt(float seconds);
    // The clip's length: its tracks' when they were read, else the asset's field; 0 without a clip.
    float GetDuration() const;
};

} // namespace Tovin::MotionGraph
