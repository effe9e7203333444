/*
 * Describes node types as compile-time data: a struct per type with a Name and constexpr Inputs
 * and Outputs, which MembersOf<T>() hands to the node builder. Array order becomes pin order, and
 * a member without a pin cuts its list short. Name and the member strings also form the keys of
 * the pin override and default tables, so renaming either one detaches the matching rows.
 */
#pragma once

// The reflected members of the motion graph's run-time node classes: per node type its type name and, per
// direction, its members in declaration order with the kind each member's declared type is. The design nodes
// are made from these lists (MotionNodeBuilding.h); the run-time classes themselves are never included here,
// and a test ties every list to the endpoints its class registers. The value node types are the ones the
// animation graph shares (ValueNodeMembers.h).
#include <string_view>

#include "Tovin/NodeGraph/Registry/MemberPins.h"
#include "Tovin/NodeGraph/Registry/ValueNodeMembers.h"

namespace Tovin::MotionGraph::Reflected {

using namespace Nodes::ValueNodes;

// Pose sources.

struct MotionPlayer {
    static constexpr std::string_view Name = "MotionPlayer";
    // Motions are Int64 here and in the other lists that take one; a different pin type for them
    // has to come from an override row.
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 }, { "in_PlaybackSpeed", MemberKind::Float },
                                         { "in_Offset", MemberKind::Float }, { "in_Loop", MemberKind::Bool } };
    // The pose output is declared as the general Value kind, whereas pose inputs use JointStates.
    // Its pin therefore gets the type mapped from Value unless an override row names another.
    static constexpr Member Outputs[] = { { "out_OnFinish", OutputEvent }, { "out_OnLoop", OutputEvent }, { "out_JointStates", MemberKind::Value } };
};
struct SampleMotion {
    static constexpr std::string_view Name = "SampleMotion";
    // One ratio takes the place of MotionPlayer's speed, offset and loop, and there are no finish
    // or loop events.
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 }, { "in_Ratio", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
// A pose of its own and nothing in.
struct PoseSource {
    // NoMembers is used because C++ has no zero-length arrays. Derived structs add their Name and
    // find both lists through ordinary member lookup; one that declared its own Inputs would hide
    // this one.
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct RestPose : PoseSource {
    static constexpr std::string_view Name = "RestPose";
};
struct CurrentPose : PoseSource {
    static constexpr std::string_view Name = "CurrentPose";
};
// Described as "Policy Inference Node" by the split at capitals, until the registry entry puts its
// own name in place.
struct PolicyInferenceNode : PoseSource {
    static constexpr std::string_view Name = "PolicyInferenceNode";
};
struct StoredPose {
    static constexpr std::string_view Name = "StoredPose";
    // Input events are written without the in_ prefix, while output events do carry out_.
    // Stripping the prefix leaves such a name as it is, so the table key for the first event is
    // "StoredPose::Reset".
    static constexpr Member Inputs[] = { { "in_InitialJointStates", MemberKind::JointStates }, { "in_StoreJointStates", MemberKind::JointStates },
                                         { "Reset", InputEvent }, { "Store", InputEvent } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};

// Blends.

struct BlendSpace {
    static constexpr std::string_view Name = "BlendSpace";
    // The inputs are just the two coordinates. Motions are inputs of BlendSpaceVertex, the node
    // type offered when the inside of a blend space is edited.
    static constexpr Member Inputs[] = { { "in_X", MemberKind::Float }, { "in_Y", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct BlendSpaceVertex {
    static constexpr std::string_view Name = "BlendSpaceVertex";
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 }, { "in_Synchronize", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct ConditionalBlend {
    static constexpr std::string_view Name = "ConditionalBlend";
    // Base pose is the one pose input. The node is registered as a Subroutine, unlike
    // JointStatesBlend, which takes both of its poses through pins.
    static constexpr Member Inputs[] = { { "in_BaseJointStates", MemberKind::JointStates }, { "in_Condition", MemberKind::Bool },
                                         { "in_Weight", MemberKind::Float },
                                         { "in_BlendInDuration", MemberKind::Float },
                                         { "in_BlendOutDuration", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct JointStatesBlend {
    static constexpr std::string_view Name = "JointStatesBlend";
    static constexpr Member Inputs[] = { { "in_JointStatesA", MemberKind::JointStates }, { "in_JointStatesB", MemberKind::JointStates },
                                         { "in_Alpha", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct OneShot {
    static constexpr std::string_view Name = "OneShot";
    // Same members as ConditionalBlend except that a Trigger event stands where the Bool condition
    // was, and the outputs gain a finish event. A change to the shared weight and duration members
    // probably concerns both lists.
    static constexpr Member Inputs[] = { { "in_BaseJointStates", MemberKind::JointStates }, { "Trigger", InputEvent },
                                         { "in_Weight", MemberKind::Float },
                                         { "in_BlendInDuration", MemberKind::Float },
                                         { "in_BlendOutDuration", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_OnFinished", OutputEvent }, { "out_JointStates", MemberKind::Value } };
};
struct RangedBlend {
    static constexpr std::string_view Name = "RangedBlend";
    // The two motions come first, then speed, offset and loop for A, the same three for B, and
    // last the settings common to both. This is also the order of the pins from top to bottom of
    // the list, so a new member belongs in its group rather than at the end.
    static constexpr Member Inputs[] = {
        { "in_MotionA", MemberKind::Int64 },      { "in_MotionB", MemberKind::Int64 },     { "in_PlaybackSpeedA", MemberKind::Float },
        { "in_OffsetA", MemberKind::Float },      { "in_LoopA", MemberKind::Bool },        { "in_PlaybackSpeedB", MemberKind::Float },
        { "in_OffsetB", MemberKind::Float },      { "in_LoopB", MemberKind::Bool },        { "in_Synchronize", MemberKind::Bool },
        { "in_RangeA", MemberKind::Float },       { "in_RangeB", MemberKind::Float },      { "in_Value", MemberKind::Float },
    };
    // Finish and loop events are listed separately for A and B; the pose output is single and
    // comes last.
    static constexpr Member Outputs[] = { { "out_OnFinishA", OutputEvent }, { "out_OnLoopA", OutputEvent }, { "out_OnFinishB", OutputEvent },
                                          { "out_OnLoopB", OutputEvent },   { "out_JointStates", MemberKind::Value } };
};

// Joints and curves.

struct LimbIK {
    static constexpr std::string_view Name = "LimbIK";
    // Order decides what survives a missing pin. If in_ChainRoot got none, the six pins before it
    // would remain and in_EndEffector would be skipped too; the outputs, built from their own
    // list, would be unaffected.
    static constexpr Member Inputs[] = { { "in_JointStates", MemberKind::JointStates }, { "in_TargetPosition", MemberKind::Vec3 },
                                         { "in_SolveOrientation", MemberKind::Bool },   { "in_TargetOrientation", MemberKind::Vec3 },
                                         { "in_PoleTarget", MemberKind::Vec3 },         { "in_PoleWeight", MemberKind::Float },
                                         { "in_ChainRoot", MemberKind::BodyOrSite },    { "in_EndEffector", MemberKind::BodyOrSite } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct SetJointRotation {
    static constexpr std::string_view Name = "SetJointRotation";
    // The target is a single Float angle, not a Vec3 orientation as in LimbIK.
    static constexpr Member Inputs[] = { { "in_JointStates", MemberKind::JointStates }, { "in_Body", MemberKind::BodyOrSite },
                                         { "in_TargetAngle", MemberKind::Float },       { "in_Additive", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct MinJerkCurve {
    static constexpr std::string_view Name = "MinJerkCurve";
    // Registered under "Math" by MathEntries, so the curve is available in ordinary graphs and in
    // transition graphs.
    static constexpr Member Inputs[] = { { "Reset", InputEvent }, { "in_Duration", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Alpha", MemberKind::Float } };
};

// State machines. The states list the pose they inherit; a transition reflects nothing.

struct StateMachine {
    static constexpr std::string_view Name = "StateMachine";
    static constexpr NoMembers Inputs {};
    // Spelled with a lower-case j and a trailing A, unlike out_JointStates above. The string
    // follows the run-time class's endpoint, so it cannot be brought into line with the others
    // here alone; State and QuickState use the same spelling.
    static constexpr Member Outputs[] = { { "out_jointStatesA", MemberKind::Value } };
};
struct State {
    static constexpr std::string_view Name = "State";
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_jointStatesA", MemberKind::Value } };
};
struct QuickState {
    static constexpr std::string_view Name = "QuickState";
    // The motion is an input of the node itself, where State has no inputs and is registered as a
    // Subroutine.
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 } };
    static constexpr Member Outputs[] = { { "out_jointStatesA", MemberKind::Value } };
};
struct TransitionNode {
    static constexpr std::string_view Name = "TransitionNode";
    // With both lists empty, DescribeNode would return a node without pins.
    static constexpr NoMembers Inputs {};
    static constexpr NoMembers Outputs {};
};

} // namespace Tovin::MotionGraph::Reflected
