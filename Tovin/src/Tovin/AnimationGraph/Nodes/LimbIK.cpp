/*
 * Solves a bone chain towards a target in two stages. Process copies the input pose, takes the
 * joints' model-space positions and moves only those points until the end is close to the target.
 * It then walks the chain from the top and turns each bone's local rotation to point at its solved
 * child. The chain arrays are kept between frames and rebuilt by BuildChain when the tip or length
 * differs from the last build.
 */
#include "Tovin/AnimationGraph/Nodes/LimbIK.h"

#include <algorithm>
#include <cmath>

#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/Math/BoneTransform.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

// Checked against the squared miss, so solving stops within about 0.0032 units of the target.
constexpr float Reached = 0.00001f; // squared distance
// A plain distance, unlike Reached; Reach does not divide by anything this small.
constexpr float Apart = 0.00001f;

// Moves `moved` to `length` from `fixed` along the line between them (onto fixed when they meet).
void Reach(const glm::vec3& fixed, glm::vec3& moved, float length)
{
    const glm::vec3 d = moved - fixed;
    const float distance = glm::length(d);
    moved = distance > Apart ? fixed + d / distance * length : fixed;
}

// The shortest-arc rotation from unit f to unit g.
glm::quat Arc(const glm::vec3& f, const glm::vec3& g)
{
    // For unit vectors the dot product is the cosine of the angle. From +Y to +X it is 0, so s is
    // 1.414 and the result is w 0.707, z -0.707: a quarter turn about -Z.
    const float cosine = glm::dot(f, g);
    if (cosine >= 0.9999999f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (cosine < -0.9999999f) {
        // Opposite vectors have no unique arc and would make s zero below. Any axis perpendicular
        // to f gives the half turn; the X axis is used when f lies along Z and the first cross
        // product vanishes.
        glm::vec3 axis = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);
        if (glm::dot(axis, axis) < 1.0f / 8388608.0f)
            axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), f);
        axis = Math::NormalizeSafe(axis);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    const float s = std::sqrt((1.0f + cosine) * 2.0f);
    const glm::vec3 v = glm::cross(f, g) / s;
    return glm::quat(s * 0.5f, v.x, v.y, v.z);
}

} // namespace

LimbIK::LimbIK(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    RegisterInputStream(&in_Pose, "in_Pose");
    RegisterInputStream(&in_Target, "in_Target");
    RegisterInputStream(&in_Bone, "in_Bone");
    RegisterInputStream(&in_ChainLength, "in_ChainLength");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

LimbIK::~LimbIK() = default;

void LimbIK::Init(const Tovin::Skeleton* skeleton)
{
    in_Pose = BindPoseInput(*this, "in_Pose", out_Pose->NumBones - 1);
    BindScalarInputOr(*this, in_Target, "in_Target", &s_Zero);
    BindScalarInputOr(*this, in_Bone, "in_Bone", &s_NoBone);
    BindScalarInputOr(*this, in_ChainLength, "in_ChainLength", &s_One);
    Skeleton = skeleton;
    // No tip equals -1, so the next solve rebuilds the chain for the new skeleton.
    ChainTip = -1;
    ChainCount = 0;
    if (skeleton)
        Skeleton::FillBindPose(*out_Pose, *skeleton);
}

// The tip and at most length - 1 of its ancestors, top first, then the tip again for the end point.
void LimbIK::BuildChain(uint32_t tip, int32_t length)
{
    ChainBones.clear();
    ChainBones.push_back(tip);
    for (uint32_t bone = tip; int32_t(ChainBones.size()) < length;) {
        const uint32_t parent = Skeleton->GetParentBoneIndex(bone);
        // Requiring each parent index to be below its child's also guarantees that the walk ends.
        if (parent == Skeleton::NullIndex || parent >= bone)
            break;
        ChainBones.push_back(parent);
        bone = parent;
    }
    std::reverse(ChainBones.begin(), ChainBones.end());
    // With tip 5, length 3 and parents 4 and 2, the list becomes 2, 4, 5, 5. Entry k of
    // ChainLengths is then the length of the bone from point k - 1 to point k, and entry 0 stays
    // unused.
    ChainBones.push_back(tip);
    ChainCount = uint32_t(ChainBones.size());
    ChainLengths.assign(ChainCount, 0.0f);
    for (uint32_t k = 1; k < ChainCount; k++)
        ChainLengths[k] = Skeleton->GetBoneLength(ChainBones[k - 1]);
    ChainPositions.resize(ChainCount);
    ChainTip = int32_t(tip);
    m_BuiltLength = length;
}

float LimbIK::Process(float)
{
    if (in_Pose && in_Pose->NumBones != 0)
        CopyPose(*in_Pose, *out_Pose);
    const int32_t length = *in_ChainLength;
    const int32_t bone = *in_Bone;
    const uint32_t bones = out_Pose->NumBones - 1;
    // in_Bone counts pose slots, so slot 0, the root track, is refused and slot i + 1 means bone
    // i. The last test keeps the skeleton lookups below within its bone count.
    if (length <= 0 || !Skeleton || bone <= 0 || uint32_t(bone) > bones || bones > Skeleton->GetBoneCount())
        return 0.0f;
    const glm::vec3 target = *in_Target;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return 0.0f;
    const uint32_t tip = uint32_t(bone - 1);
    if (int32_t(tip) != ChainTip || length != m_BuiltLength)
        BuildChain(tip, length);

    const std::vector<BoneTransform> model = Pose::GetModelSpaceTransforms(*out_Pose, *Skeleton);
    const uint32_t last = ChainCount - 1;
    for (uint32_t k = 0; k < last; k++)
        ChainPositions[k] = model[ChainBones[k]].Translation;
    // The last point is no joint: it is the end of the tip bone, which extends along the bone's
    // local +Y.
    ChainPositions[last] =
        ChainPositions[last - 1] + Transform::TransformVector(model[tip], glm::vec3(0.0f, ChainLengths[last], 0.0f));
    const glm::vec3 root = ChainPositions[0];

    for (int pass = 0; pass < MaxPasses; pass++) {
        const glm::vec3 miss = ChainPositions[last] - target;
        if (glm::dot(miss, miss) < Reached)
            break;
        // The backward half puts the end on the target and drags the joints after it, which also
        // shifts the top joint. The forward half puts the top joint back and restores the bone
        // lengths outwards from there.
        ChainPositions[last] = target;
        for (uint32_t i = last; i >= 1; i--)
            Reach(ChainPositions[i], ChainPositions[i - 1], ChainLengths[i]);
        ChainPositions[0] = root;
        for (uint32_t k = 1; k <= last; k++)
            Reach(ChainPositions[k - 1], ChainPositions[k], ChainLengths[k]);
    }

    BoneTransform* slots = out_Pose->GetBoneTransforms();
    const uint32_t top = Skeleton->GetParentBoneIndex(ChainBones[0]);
    // A chain that starts at the skeleton's root has no parent transform, so it starts from the
    // identity.
    BoneTransform world = top < ChainBones[0] ? model[top] : BoneTransform{};
    for (uint32_t k = 1; k <= last; k++) {
        const uint32_t b = ChainBones[k - 1];
        BoneTransform& local = slots[b + 1];
        const BoneTransform placed = world * local;
        const glm::vec3 childOffset =
            k < last ? slots[ChainBones[k] + 1].Translation : glm::vec3(0.0f, ChainLengths[last], 0.0f);
        const glm::vec3 f = Math::NormalizeSafe(childOffset);
        // The direction to the solved child is brought into the bone's own frame, where
        // childOffset already lives. That is why the arc is multiplied on the right of the local
        // rotation.
        const glm::vec3 g = Math::NormalizeSafe(glm::inverse(placed.Rotation) * (ChainPositions[k] - placed.Translation));
        local.Rotation = local.Rotation * Arc(f, g);
        // Taken after the turn, so the next bone is placed under its parent's new rotation; this
        // is why the loop must run from the top down.
        world = world * local;
    }
    return 0.0f;
}

} // namespace Tovin::AnimationGraph
