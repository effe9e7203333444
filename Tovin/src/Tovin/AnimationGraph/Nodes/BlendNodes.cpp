/*
 * Nodes that mix poses: a nested graph layered over a base, two given poses, or two clips the node
 * plays itself. ConditionalBlend and OneShot differ only in how they run their graph and work out
 * a weight; both then hand over to LayerOver, which shares BlendFrom and BlendRootMotion with
 * PoseBlend. RangedBlend samples its clips into PoseA and PoseB, each with its own clock, and
 * blends those. Constructors register the pins, Init binds each to its source or a default, and
 * Process writes out_Pose.
 */
#include "Tovin/AnimationGraph/Nodes/BlendNodes.h"

#include <algorithm>
#include <cmath>

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

// A layer weight below this shows the base alone, and a ConditionalBlend fade shorter than this is
// instant, so its duration is never divided by when it is 0.
constexpr float Negligible = 0.0001f;

const Identifier LoopA("LoopA"), FinishA("FinishA"), LoopB("LoopB"), FinishB("FinishB");

// The slot a bone input starts a blend at: 0 the whole pose, n bone n - 1 and its subtree. A negative
// index starts past every slot, so the first pose is kept whole.
uint32_t StartSlot(const int32_t* bone) { return uint32_t(*bone); }

// Out := A blended or added towards B by w from the start slot; without a skeleton only the whole pose
// blends (a graph without one has the root slot alone).
void BlendFrom(const Pose& a, const Pose& b, float w, bool additive, const Skeleton* skeleton, uint32_t start, Pose& out)
{
    // An index of -1 becomes slot 4294967295, which is not 0, so A's bones are copied unchanged,
    // up to the smaller pose's count.
    if (!skeleton) {
        if (start != 0)
            std::copy_n(a.GetBoneTransforms(), std::min(a.NumBones, out.NumBones), out.GetBoneTransforms());
        else if (!additive)
            Pose::Blend(a, b, w, out);
        return;
    }
    if (additive)
        Pose::AdditiveBlendFromBone(a, b, w, *skeleton, start, out);
    else
        Pose::BlendFromBone(a, b, w, *skeleton, start, out);
}

// Kept apart from the bones because the callers differ: LayerOver blends root motion only from
// slot 0, PoseBlend whenever it has both poses.
void BlendRootMotion(const Pose& a, const Pose& b, float w, bool additive, Pose& out)
{
    if (additive)
        Pose::AdditiveBlendRootMotion(a, b, w, out);
    else
        Pose::BlendRootMotion(a, b, w, out);
}

// The layer over the base by weight w from the layer's root bone down; the base's root motion unless the
// whole pose is layered, and the base's duration and time always.
void LayerOver(const Pose* base, const Pose* layer, float w, const LayerInputs& in, const Skeleton* skeleton, Pose& out)
{
    // With no base nothing is written, and the output keeps what it held.
    if (!base)
        return;
    // A negative weight ends here too, so it gives the plain base and never an inverted layer.
    if (w < Negligible || !layer) {
        CopyPose(*base, out);
        return;
    }
    const uint32_t start = StartSlot(in.in_BlendRootBone);
    const bool additive = ReadPin<bool>(in.in_Additive);
    BlendFrom(*base, *layer, w, additive, skeleton, start, out);
    // Only slot 0 includes the root motion. Slot 1, bone 0 and its subtree, still moves as the
    // base does.
    if (start == 0)
        BlendRootMotion(*base, *layer, w, additive, out);
    else
        out.RootMotion = base->RootMotion;
    out.AnimationDuration = base->AnimationDuration;
    out.AnimationTime = base->AnimationTime;
}

// A template because in_BasePose belongs to each node while the other pins come from LayerInputs.
// The names must match those in BindLayerInputs.
template <typename Node>
void RegisterLayerInputs(Node& node)
{
    node.RegisterInputStream(&node.in_BasePose, "in_BasePose");
    node.RegisterInputStream(&node.in_Weight, "in_Weight");
    node.RegisterInputStream(&node.in_Additive, "in_Additive");
    node.RegisterInputStream(&node.in_BlendRootBone, "in_BlendRootBone");
    node.RegisterInputStream(&node.in_BlendInDuration, "in_BlendInDuration");
    node.RegisterInputStream(&node.in_BlendOutDuration, "in_BlendOutDuration");
}

// The scalars fall back to the constants in LayerInputs. The pose has no such constant, which is
// why LayerOver tests it for null.
template <typename Node>
void BindLayerInputs(Node& node, uint32_t boneCount)
{
    node.in_BasePose = BindPoseInput(node, "in_BasePose", boneCount);
    BindScalarInputOr(node, node.in_Weight, "in_Weight", &LayerInputs::s_One);
    BindScalarInputOr(node, node.in_Additive, "in_Additive", &LayerInputs::s_False);
    BindScalarInputOr(node, node.in_BlendRootBone, "in_BlendRootBone", &LayerInputs::s_NoBone);
    BindScalarInputOr(node, node.in_BlendInDuration, "in_BlendInDuration", &LayerInputs::s_Fade);
    BindScalarInputOr(node, node.in_BlendOutDuration, "in_BlendOutDuration", &LayerInputs::s_Fade);
}

// Null without a graph, which LayerOver takes as "show the base".
const Pose* NestedPose(const Ref<AnimationGraph>& graph) { return graph ? graph->GetPose() : nullptr; }

} // namespace

ConditionalBlend::ConditionalBlend(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    RegisterLayerInputs(*this);
    RegisterInputStream(&in_Condition, "in_Condition");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

ConditionalBlend::~ConditionalBlend() = default;

void ConditionalBlend::Init(const Tovin::Skeleton* skeleton)
{
    // NumBones counts the root slot as well, so a skeleton of 20 bones has 21 slots and 20 is
    // passed on.
    BindLayerInputs(*this, out_Pose->NumBones - 1);
    BindScalarInputOr(*this, in_Condition, "in_Condition", &s_False);
    // The member hides the class of the same name inside this node, so the type has to be written
    // Tovin::Skeleton here.
    Skeleton = skeleton;
    if (Graph)
        Graph->Initialize(nullptr);
}

float ConditionalBlend::Process(float timestep)
{
    if (ReadPin<bool>(in_Condition)) {
        const float d = *in_BlendInDuration;
        // With a fade of 0.1 s and steps of 0.02 s the weight grows by 0.2 a frame and is full
        // after five. Both directions move the same BlendWeight, so a condition that flips halfway
        // turns the fade round from where it is, without a jump.
        BlendWeight = d < Negligible ? 1.0f : std::clamp(BlendWeight + timestep / d, 0.0f, 1.0f);
        if (Graph)
            Graph->Process(timestep);
    } else {
        const float d = *in_BlendOutDuration;
        // The graph is not processed in this branch, so what fades out is the last pose it
        // produced.
        BlendWeight = d < Negligible ? 0.0f : std::clamp(BlendWeight - timestep / d, 0.0f, 1.0f);
    }
    // The pin scales the fade: in_Weight 0.5 at BlendWeight 0.4 layers the graph by 0.2.
    LayerOver(in_BasePose, NestedPose(Graph), *in_Weight * BlendWeight, *this, Skeleton, *out_Pose);
    return 0.0f;
}

OneShot::OneShot(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    // The handler only leaves a note for the next Process, so several triggers between two frames
    // count as one. It captures this, so the node must stay at its address while the event is
    // registered.
    RegisterInputEvent(Identifier("Trigger"), [this](Identifier) { TriggerRequested = true; });
    RegisterLayerInputs(*this);
    RegisterOutputEvent(out_OnFinished, "out_OnFinished");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

OneShot::~OneShot() = default;

void OneShot::Init(const Tovin::Skeleton* skeleton)
{
    BindLayerInputs(*this, out_Pose->NumBones - 1);
    Skeleton = skeleton;
    if (Graph)
        Graph->Initialize(nullptr);
}

float OneShot::Process(float timestep)
{
    if (TriggerRequested) {
        // Cleared whether or not it starts anything, so a trigger dropped during a play does not
        // start another one afterwards. One noted for the very frame in which the play ends is
        // dropped too, as Playing is still set here.
        TriggerRequested = false;
        if (!Playing) {
            Playing = true;
            Elapsed = 0.0f;
            if (Graph)
                Graph->SetAnimationTime(0.0f);
        }
    }
    // Read once before and once after the graph is processed, because that step can change the
    // nested pose's duration.
    auto duration = [this] {
        const Pose* nested = NestedPose(Graph);
        return nested ? nested->AnimationDuration : 0.0f;
    };
    if (Playing) {
        Elapsed += timestep;
        const float d = duration();
        // At exactly the duration the graph still plays. On the frame that passes it the graph is
        // not stepped and the weight below stays 0, so the base shows alone.
        if (d > 0.0f && Elapsed > d) {
            out_OnFinished(Identifier("Finished"));
            Playing = false;
        } else if (Graph) {
            Graph->Process(timestep);
        }
    }
    float weight = 0.0f;
    if (Playing) {
        const float d = duration();
        // With in_Weight 1, a duration of 1 s and fades of 0.1 s, Elapsed 0.05 gives 0.5 on the
        // way in and 0.95 gives 0.5 on the way out. The fade-in is tested first and so wins where
        // the two overlap. A fade-in of 0 fails the test, so it is never divided by.
        if (Elapsed < *in_BlendInDuration)
            weight = Elapsed * *in_Weight / *in_BlendInDuration;
        else if (weight = *in_Weight; Elapsed > d - *in_BlendOutDuration)
            // Past the end of a nested graph of no duration the fade-out holds at 0 instead of going negative.
            weight = std::max(d - Elapsed, 0.0f) * *in_Weight / *in_BlendOutDuration;
    }
    LayerOver(in_BasePose, NestedPose(Graph), weight, *this, Skeleton, *out_Pose);
    return 0.0f;
}

PoseBlend::PoseBlend(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    RegisterInputStream(&in_PoseA, "in_PoseA");
    RegisterInputStream(&in_PoseB, "in_PoseB");
    RegisterInputStream(&in_Alpha, "in_Alpha");
    RegisterInputStream(&in_Additive, "in_Additive");
    RegisterInputStream(&in_Bone, "in_Bone");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

PoseBlend::~PoseBlend() = default;

void PoseBlend::Init(const Tovin::Skeleton* skeleton)
{
    const uint32_t boneCount = out_Pose->NumBones - 1;
    in_PoseA = BindPoseInput(*this, "in_PoseA", boneCount);
    in_PoseB = BindPoseInput(*this, "in_PoseB", boneCount);
    BindScalarInputOr(*this, in_Alpha, "in_Alpha", &s_Zero);
    BindScalarInputOr(*this, in_Additive, "in_Additive", &s_False);
    BindScalarInputOr(*this, in_Bone, "in_Bone", &s_NoBone);
    out_Pose->AnimationDuration = out_Pose->AnimationTime = 0.0f;
    Skeleton = skeleton;
    // Process writes nothing while neither pose is present, so the bind pose is what the node
    // shows until then.
    if (skeleton)
        Tovin::Skeleton::FillBindPose(*out_Pose, *skeleton);
}

float PoseBlend::Process(float)
{
    // A pose without slots counts as missing, so the other one passes alone instead of being
    // blended with nothing.
    const bool a = in_PoseA && in_PoseA->NumBones != 0;
    const bool b = in_PoseB && in_PoseB->NumBones != 0;
    if (a && b) {
        const bool additive = ReadPin<bool>(in_Additive);
        BlendFrom(*in_PoseA, *in_PoseB, *in_Alpha, additive, Skeleton, StartSlot(in_Bone), *out_Pose);
        // Root motion blends by in_Alpha whatever in_Bone says, so the default of no bone still
        // mixes it.
        BlendRootMotion(*in_PoseA, *in_PoseB, *in_Alpha, additive, *out_Pose);
    } else if (a || b) {
        CopyPose(a ? *in_PoseA : *in_PoseB, *out_Pose);
    }
    return 0.0f;
}

RangedBlend::RangedBlend(UUID id, uint32_t boneCount)
    : NodeProcessor(id), out_Pose(CreateNodePose(boneCount)), PoseA(CreateNodePose(boneCount)),
      PoseB(CreateNodePose(boneCount))
{
    // The samplers hold plain pointers into these poses. The poses are declared before the
    // samplers and so are destroyed after them.
    SamplerA.DirectTarget = PoseA.get();
    SamplerB.DirectTarget = PoseB.get();
    RegisterInputStream(&in_AnimationA, "in_AnimationA");
    RegisterInputStream(&in_AnimationB, "in_AnimationB");
    RegisterInputStream(&in_PlaybackSpeedA, "in_PlaybackSpeedA");
    RegisterInputStream(&in_OffsetA, "in_OffsetA");
    RegisterInputStream(&in_LoopA, "in_LoopA");
    RegisterInputStream(&in_PlaybackSpeedB, "in_PlaybackSpeedB");
    RegisterInputStream(&in_OffsetB, "in_OffsetB");
    RegisterInputStream(&in_LoopB, "in_LoopB");
    RegisterInputStream(&in_Synchronize, "in_Synchronize");
    RegisterInputStream(&in_RangeA, "in_RangeA");
    RegisterInputStream(&in_RangeB, "in_RangeB");
    RegisterInputStream(&in_Value, "in_Value");
    RegisterOutputEvent(out_OnFinishA, "out_OnFinishA");
    RegisterOutputEvent(out_OnLoopA, "out_OnLoopA");
    RegisterOutputEvent(out_OnFinishB, "out_OnFinishB");
    RegisterOutputEvent(out_OnLoopB, "out_OnLoopB");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

RangedBlend::~RangedBlend() = default;

void RangedBlend::Init(const Tovin::Skeleton* skeleton)
{
    BindScalarInputOr(*this, in_AnimationA, "in_AnimationA", &s_NoAnimation);
    BindScalarInputOr(*this, in_AnimationB, "in_AnimationB", &s_NoAnimation);
    BindScalarInputOr(*this, in_PlaybackSpeedA, "in_PlaybackSpeedA", &s_One);
    BindScalarInputOr(*this, in_OffsetA, "in_OffsetA", &s_Zero);
    BindScalarInputOr(*this, in_LoopA, "in_LoopA", &s_True);
    BindScalarInputOr(*this, in_PlaybackSpeedB, "in_PlaybackSpeedB", &s_One);
    BindScalarInputOr(*this, in_OffsetB, "in_OffsetB", &s_Zero);
    BindScalarInputOr(*this, in_LoopB, "in_LoopB", &s_True);
    BindScalarInputOr(*this, in_Synchronize, "in_Synchronize", &s_True);
    BindScalarInputOr(*this, in_RangeA, "in_RangeA", &s_Zero);
    BindScalarInputOr(*this, in_RangeB, "in_RangeB", &s_One);
    BindScalarInputOr(*this, in_Value, "in_Value", &s_Zero);
    // Handle 0 with no clip makes the next Process load whatever non-zero handles the pins hold,
    // even the ones used before.
    SamplerA.LastAnimation = SamplerB.LastAnimation = 0;
    SamplerA.Clip = SamplerB.Clip = nullptr;
    SamplerA.Skeleton = SamplerB.Skeleton = skeleton;
    // Must follow the binding above, since the offsets are read through the pins.
    ClockA.Time = ClockA.PreviousTime = ClockA.PreviousOffset = FiniteOr(*in_OffsetA, 0.0f);
    ClockB.Time = ClockB.PreviousTime = ClockB.PreviousOffset = FiniteOr(*in_OffsetB, 0.0f);
    Skeleton = skeleton;
    // Process blends PoseA and PoseB even when a clip is missing, so both need a valid pose from
    // the start.
    if (skeleton) {
        Tovin::Skeleton::FillBindPose(*PoseA, *skeleton);
        Tovin::Skeleton::FillBindPose(*PoseB, *skeleton);
    }
}

// With a range from 2 to 6 a value of 3 gives 0.25. A reversed range works as well: from 6 to 2 a
// value of 5 gives -1 / -4, again 0.25.
float RangedBlend::Mix() const
{
    const float width = *in_RangeB - *in_RangeA;
    // Avoids dividing by 0. A value equal to RangeA already gives clip B in full.
    if (width == 0.0f)
        return *in_Value < *in_RangeA ? 0.0f : 1.0f;
    return std::clamp((*in_Value - *in_RangeA) / width, 0.0f, 1.0f);
}

float RangedBlend::Process(float timestep)
{
    const float b = Mix();
    // Loads a clip when its handle changes and restarts that clip's clock at its offset.
    // PreviousTime is set with it so the jump does not count as movement, and Finished is cleared
    // so the new clip can play. Runs before the durations are read, which must be those of the new
    // clips.
    auto refresh = [](ClipSampler& sampler, const int64_t* animation, PlaybackClock& clock, const float* offset) {
        const AssetHandle handle = AssetHandle(uint64_t(*animation));
        if (handle == sampler.LastAnimation)
            return;
        sampler.SetClip(handle, clock.Time, {.WriteDuration = true, .Decompress = true});
        clock.Time = clock.PreviousTime = FiniteOr(*offset, 0.0f);
        clock.Finished = false;
    };
    refresh(SamplerA, in_AnimationA, ClockA, in_OffsetA);
    refresh(SamplerB, in_AnimationB, ClockB, in_OffsetB);

    float duration = 0.0f;
    // Both clips are needed. With only one, neither clock moves, the poses keep what they hold,
    // and the duration reported is 0.
    if (SamplerA.Clip && SamplerB.Clip) {
        const float dA = SamplerA.GetDuration(), dB = SamplerB.GetDuration();
        const float rA = *in_PlaybackSpeedA * SamplerA.SpeedFactor;
        const float rB = *in_PlaybackSpeedB * SamplerB.SpeedFactor;
        const bool sync = ReadPin<bool>(in_Synchronize);
        // Lengths of 1 s and 2 s mixed half and half give 1.5 s. At rate 1 a timestep of 0.03 is
        // then a step of 0.02, so each clip moves on by 2% of its own length.
        duration = sync ? b * dB + (1.0f - b) * dA : dA;
        const float rate = sync ? (1.0f - b) * rA + b * rB : rA;
        // A blend of no length moves A by its own rate over its own length (nothing for a clip of none).
        const float stepA = duration > 0.0f ? rate * timestep / duration : AdvanceNormalised(0.0f, rA * timestep, dA);

        // Taken before the sampler overwrites PoseA, as root motion is worked out from the old and
        // the new root.
        const BoneTransform beforeA = PoseA->GetBoneTransforms()[0];
        StepPlayback(ClockA, *in_OffsetA, stepA, ReadPin<bool>(in_LoopA), rA,
                     PlaybackEvents<OutputEvent>{out_OnLoopA, LoopA, out_OnFinishA, FinishA});
        SamplerA.Sample(ClockA.Time * dA);
        WriteRootMotion(*PoseA, beforeA, rA, ClockA.Time, ClockA.PreviousTime, SamplerA);
        ClockA.PreviousTime = ClockA.Time;

        const BoneTransform beforeB = PoseB->GetBoneTransforms()[0];
        // A must have been stepped by now: when synchronised, B is handed A's new time through the
        // last argument. Otherwise that is null and B advances by its own rate over its own
        // length.
        StepPlayback(ClockB, *in_OffsetB, AdvanceNormalised(0.0f, rB * timestep, dB), ReadPin<bool>(in_LoopB), rB,
                     PlaybackEvents<OutputEvent>{out_OnLoopB, LoopB, out_OnFinishB, FinishB},
                     sync ? &ClockA.Time : nullptr);
        SamplerB.Sample(ClockB.Time * dB);
        WriteRootMotion(*PoseB, beforeB, rB, ClockB.Time, ClockB.PreviousTime, SamplerB);
        ClockB.PreviousTime = ClockB.Time;
    }
    Pose::Blend(*PoseA, *PoseB, b, *out_Pose);
    Pose::BlendRootMotion(*PoseA, *PoseB, b, *out_Pose);
    out_Pose->AnimationDuration = duration;
    // A's clock stands for the whole node, synchronised or not.
    out_Pose->AnimationTime = ClockA.Time;
    return 0.0f;
}

// Only the clocks move here; the poses follow at the next Process. Unsynchronised, B goes back to
// 0 whatever time is asked for. Clearing Finished lets a clip that had stopped at its end play
// again.
void RangedBlend::SetAnimationTime(float time)
{
    ClockA.Time = ClockA.PreviousTime = time;
    ClockB.Time = ClockB.PreviousTime = ReadPin<bool>(in_Synchronize) ? time : 0.0f;
    ClockA.Finished = ClockB.Finished = false;
}

} // namespace Tovin::AnimationGraph
