/*
 * Supplies the two look-ups made while an animation design node gets its pins: the pin type that
 * replaces the one from the member's kind, and the value the pin starts with. Both are found by
 * node type name and member name less its prefix, so the rows must follow the names in
 * AnimationNodeMembers.h. A member may have a row in one table, in both (AimIK::in_Bone) or in
 * neither; without a row it keeps the kind's type and the value the pin factory gave it.
 */
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"

#include <glm/vec3.hpp>

#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinTypes.h"

// The rows of the animation graph's two pin tables, keyed by Nodes::MakePinKey of each literal; a repeated key
// keeps its first row. The defaults are the constants the run-time nodes read for an unconnected input.
namespace Tovin::AnimationGraph {

namespace {
    // Cast to int because pin types travel as plain numbers through the tables and the pin
    // factory. These are pin types, not the MemberKind aliases Pose and Bone, which PinTypeOf
    // turns into 0.
    constexpr int Pose = int(Types::EPinType::Pose), Bone = int(Types::EPinType::Bone), Vec3 = int(Types::EPinType::Vec3);

    // The text is read from a default-made TBone, so this default follows that type if its initial
    // value changes.
    GraphValue::Value RootBone() { return Utils::MakeObjectWithString("TBone", "Value", Types::TBone().Value); }
    GraphValue::Value Vector(float x, float y, float z) { return Utils::MakeVec3Value(glm::vec3(x, y, z)); }
    // The cast gives the value the 64-bit width of an asset handle, as the Int64 members declare;
    // a bare 0 would be an int.
    GraphValue::Value NoAnimation() { return GraphValue::Value(int64_t(0)); }
}

// A row is needed where the member's kind does not settle the type: poses, bones and graph values
// give 0 (Flow) in PinTypeOf. AimIK::in_Bone would be 0 and becomes Bone here, while
// AimIK::in_Target is Vec3, gives 4 and needs no row. ConditionalBlend has two pose rows because
// BasePose and Pose remain different names once the prefixes are gone.
const Nodes::PinTypeOverrideTable& PinTypeOverrideTable()
{
    static const Nodes::PinTypeOverrideTable s_Table = Nodes::MakePinTypeOverrideTable({
        { "AG::AimIK::in_Bone", Bone },
        { "AG::AimIK::out_Pose", Pose }, // serves in_Pose as well
        { "AG::AnimationPlayer::out_Pose", Pose },
        { "AG::BlendSpace::out_Pose", Pose },
        { "AG::ConditionalBlend::in_BasePose", Pose },
        { "AG::ConditionalBlend::in_BlendRootBone", Bone },
        { "AG::ConditionalBlend::out_Pose", Pose },
        { "AG::LimbIK::in_Bone", Bone },
        { "AG::LimbIK::out_Pose", Pose },
        { "AG::MakeVec3::out_Value", Vec3 },
        { "AG::OneShot::in_BasePose", Pose },
        { "AG::OneShot::in_BlendRootBone", Bone },
        { "AG::OneShot::out_Pose", Pose },
        { "AG::PoseBlend::in_PoseA", Pose },
        { "AG::PoseBlend::in_PoseB", Pose },
        { "AG::PoseBlend::in_Bone", Bone },
        { "AG::PoseBlend::out_Pose", Pose },
        { "AG::RangedBlend::out_Pose", Pose },
        // Quick State's and Blend Space Vertex's poses have no row and stay Flow.
        { "AG::State::out_Pose", Pose },
        { "AG::StateMachine::out_Pose", Pose },
        { "AG::SampleAnimation::out_Pose", Pose },
    });
    return s_Table;
}

// MakeMemberPin reads these rows for pins that are not arrays. Each value has to suit its pin's
// type: int32_t for the Int member in_ChainLength, a float literal for in_Weight. The look-up does
// not know the direction, so an output whose stripped name equals an input's would take the same
// default.
const Nodes::PinDefaultTable& PinDefaultValueTable()
{
    using GraphValue::Value;
    // The node part of a key includes template arguments, so the row for GetRandom<int64_t> does
    // not serve another instantiation of GetRandom.
    static const Nodes::PinDefaultTable s_Table = Nodes::MakePinDefaultTable({
        { "AG::AimIK::in_Target", Vector(0.0f, 0.0f, 0.0f) },
        { "AG::AimIK::in_Bone", RootBone() },
        { "AG::AimIK::in_AimOffset", Vector(0.0f, 0.0f, 0.0f) },
        { "AG::AimIK::in_AimAxis", Vector(0.0f, 0.0f, 1.0f) },
        { "AG::AimIK::in_PoleVector", Vector(0.0f, 1.0f, 0.0f) },
        { "AG::AimIK::in_ChainLength", Value(int32_t(1)) },
        { "AG::AimIK::in_ChainFactor", Value(0.5f) },
        { "AG::AnimationPlayer::in_PlaybackSpeed", Value(1.0f) },
        { "AG::AnimationPlayer::in_Offset", Value(0.0f) },
        { "AG::AnimationPlayer::in_Loop", Value(true) },
        { "AG::BlendSpaceVertex::in_Animation", NoAnimation() },
        { "AG::BlendSpaceVertex::in_Synchronize", Value(true) },
        { "AG::BoolTrigger::in_Value", Value(false) },
        { "AG::BoolTrigger::in_TriggerIfTrue", Value(true) },
        { "AG::BoolTrigger::in_TriggerIfFalse", Value(false) },
        { "AG::ConditionalBlend::in_Condition", Value(false) },
        { "AG::ConditionalBlend::in_Weight", Value(1.0f) },
        { "AG::ConditionalBlend::in_BlendRootBone", RootBone() },
        { "AG::ConditionalBlend::in_BlendInDuration", Value(0.1f) },
        { "AG::ConditionalBlend::in_BlendOutDuration", Value(0.1f) },
        { "AG::GetRandom<int64_t>::in_Seed", Value(int32_t(-1)) },
        { "AG::LimbIK::in_Target", Vector(0.0f, 0.0f, 0.0f) },
        { "AG::LimbIK::in_Bone", RootBone() },
        { "AG::LimbIK::in_ChainLength", Value(int32_t(1)) },
        { "AG::OneShot::in_Weight", Value(1.0f) },
        { "AG::OneShot::in_BlendRootBone", RootBone() },
        { "AG::OneShot::in_BlendInDuration", Value(0.1f) },
        { "AG::OneShot::in_BlendOutDuration", Value(0.1f) },
        { "AG::PoseBlend::in_Bone", RootBone() },
        { "AG::QuickState::in_Animation", NoAnimation() },
        { "AG::RangedBlend::in_AnimationA", NoAnimation() },
        { "AG::RangedBlend::in_AnimationB", NoAnimation() },
        { "AG::RangedBlend::in_PlaybackSpeedA", Value(1.0f) },
        { "AG::RangedBlend::in_PlaybackSpeedB", Value(1.0f) },
        { "AG::RangedBlend::in_Synchronize", Value(true) },
        { "AG::RangedBlend::in_OffsetA", Value(0.0f) },
        { "AG::RangedBlend::in_OffsetB", Value(0.0f) },
        { "AG::RangedBlend::in_LoopA", Value(true) },
        { "AG::RangedBlend::in_LoopB", Value(true) },
        { "AG::RangedBlend::in_RangeA", Value(0.0f) },
        { "AG::RangedBlend::in_RangeB", Value(1.0f) },
        { "AG::RangedBlend::in_Value", Value(0.0f) },
    });
    return s_Table;
}

} // namespace Tovin::AnimationGraph
