/*
 * Aims a bone by solving in its own space, then walks up the parents to spread what is left.
 * Process copies the input pose, takes model-space transforms once and multiplies a correction
 * into each visited bone's local rotation. Bone h lives in slot h + 1 of the pose.
 */
#include "Tovin/AnimationGraph/Nodes/AimIK.h"

#include <algorithm>
#include <cmath>

#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/Math/BoneTransform.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

const glm::quat Identity(1.0f, 0.0f, 0.0f, 0.0f);

glm::quat NormalisedOrIdentity(const glm::quat& q)
{
    // A zero quaternion has no direction to keep and would divide by zero.
    const float length = glm::length(q);
    return length > 0.0f ? q / length : Identity;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The shortest rotation turning p's direction into t's; a half turn about a perpendicular axis when they
// are opposite.
glm::quat ShortestRotation(const glm::vec3& p, const glm::vec3& t)
{
    // n is the product of the lengths and m is n * (1 + cos), so (m, cross) has the direction of
    // the half-angle quaternion. For p = X and t = Y, m is 1 and the axis is Z, which normalises
    // to a 90 degree turn.
    const float n = std::sqrt(glm::dot(p, p) * glm::dot(t, t));
    const float m = glm::dot(p, t) + n;
    glm::vec3 axis;
    float w;
    // For opposite vectors the cross product vanishes. The larger of x and z picks a perpendicular
    // that is not zero.
    if (m < n * 0.000001f) {
        axis = std::abs(p.x) > std::abs(p.z) ? glm::vec3(-p.y, p.x, 0.0f) : glm::vec3(0.0f, -p.z, p.y);
        w = 0.0f;
    } else {
        axis = glm::cross(p, t);
        w = m;
    }
    return NormalisedOrIdentity(glm::quat(w, axis.x, axis.y, axis.z));
}

// The twist about the target direction t that brings the aimed pole's plane onto the up vector's.
glm::quat Twist(const glm::vec3& pole, const glm::vec3& up, const glm::vec3& t)
{
    const glm::vec3 na = glm::cross(up, t);
    const glm::vec3 nb = glm::cross(pole, t);
    const float na2 = glm::dot(na, na), nb2 = glm::dot(nb, nb);
    // When the up vector or the pole is nearly parallel to t it spans no plane with it, so there
    // is no twist to measure.
    if (na2 <= 1e-7f || nb2 <= 1e-7f)
        return Identity;
    const float c = std::clamp(glm::dot(na, nb) / std::sqrt(na2 * nb2), -1.0f, 1.0f);
    // The squared cosine of the half angle: c = 0 gives 0.5, a 90 degree twist. The clamp above
    // keeps rounding from making either square root negative.
    const float q = (c + 1.0f) * 0.5f;
    glm::vec3 axis = t / glm::length(t);
    if (glm::dot(na, pole) < 0.0f)
        axis = -axis;
    const float s = std::sqrt(1.0f - q);
    return glm::quat(std::sqrt(q), axis.x * s, axis.y * s, axis.z * s);
}

// The part of r a bone takes: all of it, or the normalised interpolation from the identity by factor.
glm::quat Share(const glm::quat& r, float factor, bool whole)
{
    if (whole || factor >= 1.0f)
        return r;
    // So close to the identity, a linear blend that is then normalised is enough.
    if (r.w > 0.9999999f)
        return NormalisedOrIdentity(glm::quat(1.0f + (r.w - 1.0f) * factor, r.x * factor, r.y * factor, r.z * factor));
    return NormalisedOrIdentity(glm::slerp(Identity, r, factor));
}

} // namespace

AimIK::AimIK(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    RegisterInputStream(&in_Pose, "in_Pose");
    RegisterInputStream(&in_Target, "in_Target");
    RegisterInputStream(&in_Bone, "in_Bone");
    RegisterInputStream(&in_AimOffset, "in_AimOffset");
    RegisterInputStream(&in_AimAxis, "in_AimAxis");
    RegisterInputStream(&in_PoleVector, "in_PoleVector");
    RegisterInputStream(&in_ChainLength, "in_ChainLength");
    RegisterInputStream(&in_ChainFactor, "in_ChainFactor");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

AimIK::~AimIK() = default;

void AimIK::Init(const Tovin::Skeleton* skeleton)
{
    // The scalar inputs get fallbacks because Process reads them without a null check; only the
    // pose is tested there.
    in_Pose = BindPoseInput(*this, "in_Pose", out_Pose->NumBones - 1);
    BindScalarInputOr(*this, in_Target, "in_Target", &s_Zero);
    BindScalarInputOr(*this, in_Bone, "in_Bone", &s_NoBone);
    BindScalarInputOr(*this, in_AimOffset, "in_AimOffset", &s_Zero);
    BindScalarInputOr(*this, in_AimAxis, "in_AimAxis", &s_AxisZ);
    BindScalarInputOr(*this, in_PoleVector, "in_PoleVector", &s_AxisY);
    BindScalarInputOr(*this, in_ChainLength, "in_ChainLength", &s_One);
    BindScalarInputOr(*this, in_ChainFactor, "in_ChainFactor", &s_Half);
    Skeleton = skeleton;
    if (skeleton)
        Skeleton::FillBindPose(*out_Pose, *skeleton);
}

float AimIK::Process(float)
{
    if (in_Pose && in_Pose->NumBones != 0)
        CopyPose(*in_Pose, *out_Pose);
    const int32_t chainLength = *in_ChainLength;
    const int32_t bone = *in_Bone;
    const uint32_t bones = out_Pose->NumBones - 1;
    // Bone indices are one-based, so 0 and -1 both mean none. The last test keeps h inside the
    // skeleton.
    if (chainLength <= 0 || !Skeleton || bone <= 0 || uint32_t(bone) > bones || bones > Skeleton->GetBoneCount())
        return 0.0f;
    const glm::vec3 target = *in_Target, pole = *in_PoleVector;
    glm::vec3 offset = *in_AimOffset, axis = *in_AimAxis;
    const float factor = *in_ChainFactor;
    if (!Finite(target) || !Finite(pole) || !Finite(offset) || !Finite(axis) || !std::isfinite(factor))
        return 0.0f;

    // Taken before any rotation changes; the loop carries its corrections in offset, axis and
    // turned instead of recomputing this.
    const std::vector<BoneTransform> model = Pose::GetModelSpaceTransforms(*out_Pose, *Skeleton);
    BoneTransform* slots = out_Pose->GetBoneTransforms();
    uint32_t h = uint32_t(bone - 1);
    uint32_t child = h;
    glm::quat turned = Identity;
    for (int32_t i = 0;; i++) {
        const BoneTransform inverse = model[h].Inverse();
        if (i > 0) {
            // Takes the ray from the child's space, with the child's correction applied, through
            // model space into this bone's space.
            offset = Transform::TransformPoint(inverse, Transform::TransformPoint(model[child], turned * offset));
            axis = Transform::TransformVector(inverse, Transform::TransformVector(model[child], turned * axis));
        }
        const glm::vec3 t = Transform::TransformPoint(inverse, target);
        const glm::vec3 pv = Transform::TransformVector(inverse, pole);
        const glm::vec3 up = Transform::TransformVector(inverse, glm::vec3(0.0f, 1.0f, 0.0f));
        const bool last = i + 1 == chainLength;
        glm::quat e = Identity;
        const float t2 = glm::dot(t, t);
        // For a unit axis, f is the squared distance from the bone's origin to the aim line. A
        // target nearer than that cannot be met by turning. With offset (1, 0, 0), axis Z and a
        // target 5 away, f is 1 and p is about (1, 0, 4.9), also 5 away.
        const float k = glm::dot(offset, axis);
        const float f = glm::dot(offset, offset) - k * k;
        if (t2 > 1e-7f && t2 >= f) {
            const glm::vec3 p = offset + axis * (std::sqrt(t2 - f) - k);
            const glm::quat r1 = ShortestRotation(p, t);
            // The twist turns about t, so it leaves the aim from r1 intact.
            glm::quat r = Twist(r1 * pv, up, t) * r1;
            // Both signs are the same rotation; a non-negative w makes Share interpolate the short
            // way.
            if (r.w < 0.0f)
                r = -r;
            e = Share(r, factor, last);
        }
        // Multiplied on the right because e is expressed in the bone's own space.
        slots[h + 1].Rotation = slots[h + 1].Rotation * e;
        if (last)
            break;
        const uint32_t parent = Skeleton->GetParentBoneIndex(h);
        // Requiring a smaller parent index ends the walk however large the chain length is.
        if (parent == Skeleton::NullIndex || parent >= h)
            break;
        child = h;
        h = parent;
        turned = e;
    }
    return 0.0f;
}

} // namespace Tovin::AnimationGraph
