/*
 * Describes node types as compile-time data: each struct holds a Name and two lists, which
 * Nodes::MembersOf<T> gathers into the NodeMembers that BuildNode reads. List order is pin order,
 * and the kind gives the pin type unless the override table has a row for the member. Name and the
 * member name less its prefix form the key into both pin tables, so renaming either here means
 * renaming the table rows too. A new struct needs all three constants, even when a list is empty.
 */
#pragma once

// The members of the animation graph's run-time node types: per node type its type name and, per direction,
// its members in catalogue order with the kind each member's declared type is (an "Array" input says so by its
// kind). The design nodes are made from these lists (AnimationNodeBuilding.h) and the run-time processors
// register their endpoints under the same names. The value node types are the ones the motion graph shares
// (ValueNodeMembers.h).
#include <string_view>

#include "Tovin/NodeGraph/Registry/MemberPins.h"
#include "Tovin/NodeGraph/Registry/ValueNodeMembers.h"

namespace Tovin::AnimationGraph::Reflected {

using namespace Nodes::ValueNodes;

// Animation sources.

struct AnimationPlayer {
    // Written without "AG::", because this text is the node part of the table keys: in_Loop is
    // looked up as "AnimationPlayer::Loop".
    static constexpr std::string_view Name = "AnimationPlayer";
    // Int64 gives pin type 5, the asset type. in_Animation has no row in the default table,
    // whereas the other three inputs start at 1.0, 0.0 and true.
    static constexpr Member Inputs[] = { { "in_Animation", MemberKind::Int64 }, { "in_PlaybackSpeed", MemberKind::Float },
                                         { "in_Offset", MemberKind::Float }, { "in_Loop", MemberKind::Bool } };
    // Events map to pin type 0, Flow. The pose has kind Value, which also maps to 0, and becomes a
    // pose pin through its override row.
    static constexpr Member Outputs[] = { { "out_OnFinish", OutputEvent }, { "out_OnLoop", OutputEvent }, { "out_Pose", MemberKind::Value } };
};
struct SampleAnimation {
    static constexpr std::string_view Name = "SampleAnimation";
    // Neither input has a default row, so both pins keep the value they were created with.
    static constexpr Member Inputs[] = { { "in_Animation", MemberKind::Int64 }, { "in_Ratio", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};

// Blends.

struct BlendSpace {
    static constexpr std::string_view Name = "BlendSpace";
    static constexpr Member Inputs[] = { { "in_X", MemberKind::Float }, { "in_Y", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct BlendSpaceVertex {
    static constexpr std::string_view Name = "BlendSpaceVertex";
    // Unlike the player's in_Animation, this one has a default row, the zero handle.
    static constexpr Member Inputs[] = { { "in_Animation", MemberKind::Int64 }, { "in_Synchronize", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct ConditionalBlend {
    static constexpr std::string_view Name = "ConditionalBlend";
    // in_BasePose needs an override row of its own, because "BasePose" does not match the row for
    // "Pose". in_Additive has no default row, while the weight starts at 1.0 and both durations at
    // 0.1.
    static constexpr Member Inputs[] = { { "in_BasePose", MemberKind::Pose },           { "in_Condition", MemberKind::Bool },
                                         { "in_Weight", MemberKind::Float },            { "in_Additive", MemberKind::Bool },
                                         { "in_BlendRootBone", MemberKind::Bone },      { "in_BlendInDuration", MemberKind::Float },
                                         { "in_BlendOutDuration", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct OneShot {
    static constexpr std::string_view Name = "OneShot";
    // "Trigger" has no prefix, so stripping leaves it whole and its pin is named "Trigger". Apart
    // from it, the inputs are those of ConditionalBlend without the condition.
    static constexpr Member Inputs[] = { { "in_BasePose", MemberKind::Pose },           { "Trigger", InputEvent },
                                         { "in_Weight", MemberKind::Float },            { "in_Additive", MemberKind::Bool },
                                         { "in_BlendRootBone", MemberKind::Bone },      { "in_BlendInDuration", MemberKind::Float },
                                         { "in_BlendOutDuration", MemberKind::Float } };
    // Spelled OnFinished here but OnFinish in AnimationPlayer; the names are separate and must be
    // matched exactly by whatever refers to them.
    static constexpr Member Outputs[] = { { "out_OnFinished", OutputEvent }, { "out_Pose", MemberKind::Value } };
};
struct PoseBlend {
    static constexpr std::string_view Name = "PoseBlend";
    // The two poses have different stripped names, so PoseA and PoseB each have an override row,
    // and out_Pose a third.
    static constexpr Member Inputs[] = { { "in_PoseA", MemberKind::Pose }, { "in_PoseB", MemberKind::Pose }, { "in_Alpha", MemberKind::Float },
                                         { "in_Additive", MemberKind::Bool }, { "in_Bone", MemberKind::Bone } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct RangedBlend {
    static constexpr std::string_view Name = "RangedBlend";
    // Pins appear in this order: both animations, the settings of A, those of B, then the shared
    // ones. The default table lists its rows in another order, which is harmless because they are
    // found by key. The closing capital becomes a word of its own: "PlaybackSpeedA" is shown as
    // "Playback Speed A".
    static constexpr Member Inputs[] = {
        { "in_AnimationA", MemberKind::Int64 }, { "in_AnimationB", MemberKind::Int64 }, { "in_PlaybackSpeedA", MemberKind::Float },
        { "in_OffsetA", MemberKind::Float },    { "in_LoopA", MemberKind::Bool },       { "in_PlaybackSpeedB", MemberKind::Float },
        { "in_OffsetB", MemberKind::Float },    { "in_LoopB", MemberKind::Bool },       { "in_Synchronize", MemberKind::Bool },
        { "in_RangeA", MemberKind::Float },     { "in_RangeB", MemberKind::Float },     { "in_Value", MemberKind::Float },
    };
    static constexpr Member Outputs[] = { { "out_OnFinishA", OutputEvent }, { "out_OnLoopA", OutputEvent }, { "out_OnFinishB", OutputEvent },
                                          { "out_OnLoopB", OutputEvent },   { "out_Pose", MemberKind::Value } };
};

// Inverse kinematics.

struct AimIK {
    static constexpr std::string_view Name = "AimIK";
    // in_Pose and out_Pose both strip to "Pose", so one override row types the two pins.
    // in_ChainLength is Int, pin type 2, and its default is an int32_t 1 to match.
    static constexpr Member Inputs[] = { { "in_Pose", MemberKind::Pose },         { "in_Target", MemberKind::Vec3 },
                                         { "in_Bone", MemberKind::Bone },         { "in_AimOffset", MemberKind::Vec3 },
                                         { "in_AimAxis", MemberKind::Vec3 },      { "in_PoleVector", MemberKind::Vec3 },
                                         { "in_ChainLength", MemberKind::Int },   { "in_ChainFactor", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct LimbIK {
    static constexpr std::string_view Name = "LimbIK";
    // Uses the same names as AimIK for its shared inputs, but the keys begin with "LimbIK", so it
    // needs its own rows in both tables.
    static constexpr Member Inputs[] = { { "in_Pose", MemberKind::Pose }, { "in_Target", MemberKind::Vec3 }, { "in_Bone", MemberKind::Bone },
                                         { "in_ChainLength", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};

// State machines. The states list the pose they inherit; a transition declares no member list.

struct StateMachine {
    static constexpr std::string_view Name = "StateMachine";
    // C++ has no arrays of zero length, so an empty list has a type of its own, which converts to
    // the span that MembersOf returns.
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct State {
    static constexpr std::string_view Name = "State";
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
struct QuickState {
    static constexpr std::string_view Name = "QuickState";
    // The one input starts at the zero handle from the default table.
    static constexpr Member Inputs[] = { { "in_Animation", MemberKind::Int64 } };
    static constexpr Member Outputs[] = { { "out_Pose", MemberKind::Value } };
};
// Name is still needed with both lists empty: MembersOf reads it, and BuildNode makes the node's
// first name from it.
struct TransitionNode {
    static constexpr std::string_view Name = "TransitionNode";
    static constexpr NoMembers Inputs {};
    static constexpr NoMembers Outputs {};
};

} // namespace Tovin::AnimationGraph::Reflected
