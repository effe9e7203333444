/*
 * Connects a motion handle to its clip's tracks and writes samples of them into the owning node's
 * joint states. Resolve has to come first: it picks the clip, binds the context and sets where the
 * tracks land in the target. SampleAt then seeks and decompresses through the same writer.
 */
#include "Tovin/MotionGraph/Nodes/MotionSampler.h"

#include <mutex>
#include <unordered_set>

#include <mujoco/mujoco.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {

// A hand-built asset's fields may disagree with its tracks: the tracks are what plays, said once per asset.
void WarnOnceIfFieldsDisagree(AssetHandle handle, const CompressedMotion& clip,
                              const MotionTracks::TracksContext& context)
{
    const uint32_t tracks = context.GetHeader().TrackCount;
    const float duration = context.GetDuration();
    if (clip.TrackCount == tracks && clip.Duration == duration)
        return;
    static std::mutex mutex;
    static std::unordered_set<AssetHandle> warned;
    {
        std::scoped_lock lock(mutex);
        // The set is shared by every call, so several nodes playing one asset log it once; the
        // lock is released before logging.
        if (!warned.insert(handle).second)
            return;
    }
    TV_CORE_WARN("Motion asset {} describes {} tracks over {} s but its tracks hold {} over {} s; using the tracks",
                 uint64_t(handle), clip.TrackCount, clip.Duration, tracks, duration);
}

} // namespace

void MotionSampler::Resolve(AssetHandle handle, const mjModel_* model)
{
    if (Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle); asset && asset->GetAssetType() == AssetType::Motion)
        Clip = asset.As<MotionAsset>()->Motion.get();
    if (!Clip)
        return;
    // Coordinates that no track drives are left at this pose by later sampling.
    if (model)
        MujocoJointStates::SetRestPose(*Writer.Target, model);
    const bool bound = Context.Initialize(Clip->Tracks);
    if (bound)
        WarnOnceIfFieldsDisagree(handle, *Clip, Context);
    const uint32_t tracks = bound ? Context.GetHeader().TrackCount : Clip->TrackCount;
    // A MuJoCo free joint takes 7 positions and 6 velocities, so its model has nq above nv and is
    // never whole here: 29 tracks on nq 36 and nv 35 start at qpos 7 and qvel 6, while 6 tracks on
    // a fixed arm with nq = nv = 6 start at 0.
    const bool whole = model && int64_t(tracks) == model->nq && int64_t(tracks) == model->nv;
    Writer.PositionOffset = whole ? 0 : 7;
    Writer.VelocityOffset = whole ? 0 : 6;
}

void MotionSampler::SampleAt(float seconds)
{
    Context.Seek(seconds);
    Context.Decompress(Writer);
}

float MotionSampler::GetDuration() const
{
    if (!Clip)
        return 0.0f;
    return Context.IsBound() ? Context.GetDuration() : Clip->Duration;
}

} // namespace Tovin::MotionGraph
