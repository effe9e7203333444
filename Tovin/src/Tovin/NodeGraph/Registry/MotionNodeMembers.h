#pragma once

// The reflected members of the motion graph's run-time node classes: per node type its description name and,
// per direction, its members in declaration order with the kind each member's declared type is. The design
// nodes are made from these lists (MotionNodeBuilding.h); the run-time classes themselves are never included
// here, and a test ties every list to the endpoints its class registers.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "Tovin/NodeGraph/PinTypes.h"

namespace Tovin::MotionGraph::Reflected {

// What a member's declared type is, which decides its pin type unless an override row names the member.
enum class MemberKind : uint8_t {
    InputEvent,  // a member function taking nothing or an Identifier ("Next", "Reset")
    OutputEvent, // NodeProcessor::OutputEvent
    Bool,        // a bool, or a pointer to one
    Int,         // an int32, or a pointer to one
    Float,       // a float, or a pointer to one
    Vec3,        // a pointer to a glm::vec3
    Int64,       // a motion-asset handle: an int64_t, or a pointer to one
    JointStates, // a pointer to JointStates
    BodyOrSite,  // a pointer to a body-or-site index
    Value,       // a graph value output
};

struct Member {
    std::string_view Name; // as declared: "in_Array", "Next", "out_jointStatesA"
    MemberKind Kind;
};

constexpr Types::EPinType PinTypeOf(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Bool: return Types::EPinType::Bool;
    case MemberKind::Int: return Types::EPinType::Int;
    case MemberKind::Float: return Types::EPinType::Float;
    case MemberKind::Vec3: return Types::EPinType::Vec3;
    case MemberKind::Int64: return Types::EPinType::MotionAsset;
    default: return Types::EPinType::Flow;
    }
}

// One node type's lists, as DescribeNode walks them.
struct NodeMembers {
    std::string_view Name;
    std::span<const Member> Inputs;
    std::span<const Member> Outputs;
};

template <typename T>
constexpr NodeMembers MembersOf()
{
    return { T::Name, T::Inputs, T::Outputs };
}

using NoMembers = std::array<Member, 0>;

template <typename T>
constexpr MemberKind KindOf = std::is_same_v<T, bool>      ? MemberKind::Bool
                              : std::is_same_v<T, int>     ? MemberKind::Int
                              : std::is_same_v<T, float>   ? MemberKind::Float
                              : std::is_same_v<T, int64_t> ? MemberKind::Int64
                                                           : MemberKind::Value;

// The description name of an int or float twin.
template <typename T>
constexpr std::string_view Twin(std::string_view ofInt, std::string_view ofFloat)
{
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);
    return std::is_same_v<T, int> ? ofInt : ofFloat;
}

constexpr MemberKind InputEvent = MemberKind::InputEvent, OutputEvent = MemberKind::OutputEvent;

// Arrays and vectors.

template <typename T>
struct Get {
    static constexpr std::string_view Name = Twin<T>("Get<int>", "Get<float>");
    static constexpr Member Inputs[] = { { "in_Array", KindOf<T> }, { "in_Index", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Element", KindOf<T> } };
};
template <>
struct Get<int64_t> {
    static constexpr std::string_view Name = "Get<int64_t>";
    static constexpr Member Inputs[] = { { "in_Array", MemberKind::Int64 }, { "in_Index", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Element", MemberKind::Int64 } };
};

template <typename T>
struct GetRandom;
template <>
struct GetRandom<int64_t> {
    static constexpr std::string_view Name = "GetRandom<int64_t>";
    static constexpr Member Inputs[] = { { "Next", InputEvent }, { "Reset", InputEvent }, { "in_Array", MemberKind::Int64 },
                                         { "in_Seed", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Element", MemberKind::Int64 } };
};

struct MakeVec3 {
    static constexpr std::string_view Name = "MakeVec3";
    static constexpr Member Inputs[] = { { "in_X", MemberKind::Float }, { "in_Y", MemberKind::Float }, { "in_Z", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Value", MemberKind::Value } };
};

struct SplitVec3 {
    static constexpr std::string_view Name = "SplitVec3";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Vec3 } };
    static constexpr Member Outputs[] = { { "out_X", MemberKind::Float }, { "out_Y", MemberKind::Float }, { "out_Z", MemberKind::Float } };
};

// Arithmetic: two inputs and one output of one value type.

template <typename T>
struct Add {
    static constexpr std::string_view Name = Twin<T>("Add<int>", "Add<float>");
    static constexpr Member Inputs[] = { { "in_Value1", KindOf<T> }, { "in_Value2", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", KindOf<T> } };
};
template <typename T>
struct Subtract {
    static constexpr std::string_view Name = Twin<T>("Subtract<int>", "Subtract<float>");
    static constexpr Member Inputs[] = { { "in_Value1", KindOf<T> }, { "in_Value2", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", KindOf<T> } };
};
template <typename T>
struct Multiply {
    static constexpr std::string_view Name = Twin<T>("Multiply<int>", "Multiply<float>");
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> }, { "in_Multiplier", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", KindOf<T> } };
};
template <typename T>
struct Divide {
    static constexpr std::string_view Name = Twin<T>("Divide<int>", "Divide<float>");
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> }, { "in_Divisor", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", KindOf<T> } };
};
struct Modulo {
    static constexpr std::string_view Name = "Modulo";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Int }, { "in_Divisor", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Int } };
};
struct Power {
    static constexpr std::string_view Name = "Power";
    static constexpr Member Inputs[] = { { "in_Base", MemberKind::Float }, { "in_Exponent", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Float } };
};
// Base before Value, though the class declares them the other way round.
struct Log {
    static constexpr std::string_view Name = "Log";
    static constexpr Member Inputs[] = { { "in_Base", MemberKind::Float }, { "in_Value", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Float } };
};

// Ranges. MapRange's Clamped is a bool in both twins.

template <typename T>
struct Min {
    static constexpr std::string_view Name = Twin<T>("Min<int>", "Min<float>");
    static constexpr Member Inputs[] = { { "in_Value1", KindOf<T> }, { "in_Value2", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Value", KindOf<T> } };
};
template <typename T>
struct Max {
    static constexpr std::string_view Name = Twin<T>("Max<int>", "Max<float>");
    static constexpr Member Inputs[] = { { "in_Value1", KindOf<T> }, { "in_Value2", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Value", KindOf<T> } };
};
template <typename T>
struct Clamp {
    static constexpr std::string_view Name = Twin<T>("Clamp<int>", "Clamp<float>");
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> }, { "in_Min", KindOf<T> }, { "in_Max", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Value", KindOf<T> } };
};
template <typename T>
struct MapRange {
    static constexpr std::string_view Name = Twin<T>("MapRange<int>", "MapRange<float>");
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> },       { "in_InRangeMin", KindOf<T> },  { "in_InRangeMax", KindOf<T> },
                                         { "in_OutRangeMin", KindOf<T> }, { "in_OutRangeMax", KindOf<T> }, { "in_Clamped", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_Value", KindOf<T> } };
};

// Comparisons: two numbers in, a bool out.

template <typename T>
struct Comparison {
    static constexpr Member Inputs[] = { { "in_Value1", KindOf<T> }, { "in_Value2", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Bool } };
};
template <typename T>
struct CheckEqual : Comparison<T> {
    static constexpr std::string_view Name = Twin<T>("CheckEqual<int>", "CheckEqual<float>");
};
template <typename T>
struct CheckNotEqual : Comparison<T> {
    static constexpr std::string_view Name = Twin<T>("CheckNotEqual<int>", "CheckNotEqual<float>");
};
template <typename T>
struct CheckGreater : Comparison<T> {
    static constexpr std::string_view Name = Twin<T>("CheckGreater<int>", "CheckGreater<float>");
};
template <typename T>
struct CheckGreaterEqual : Comparison<T> {
    static constexpr std::string_view Name = Twin<T>("CheckGreaterEqual<int>", "CheckGreaterEqual<float>");
};
template <typename T>
struct CheckLess : Comparison<T> {
    static constexpr std::string_view Name = Twin<T>("CheckLess<int>", "CheckLess<float>");
};
template <typename T>
struct CheckLessEqual : Comparison<T> {
    static constexpr std::string_view Name = Twin<T>("CheckLessEqual<int>", "CheckLessEqual<float>");
};

// Boolean logic.

struct And : Comparison<bool> {
    static constexpr std::string_view Name = "And";
};
struct Or : Comparison<bool> {
    static constexpr std::string_view Name = "Or";
};
struct Not {
    static constexpr std::string_view Name = "Not";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Bool } };
};

// Pose sources.

struct MotionPlayer {
    static constexpr std::string_view Name = "MotionPlayer";
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 }, { "in_PlaybackSpeed", MemberKind::Float },
                                         { "in_Offset", MemberKind::Float }, { "in_Loop", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_OnFinish", OutputEvent }, { "out_OnLoop", OutputEvent }, { "out_JointStates", MemberKind::Value } };
};
struct SampleMotion {
    static constexpr std::string_view Name = "SampleMotion";
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 }, { "in_Ratio", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
// A pose of its own and nothing in.
struct PoseSource {
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct RestPose : PoseSource {
    static constexpr std::string_view Name = "RestPose";
};
struct CurrentPose : PoseSource {
    static constexpr std::string_view Name = "CurrentPose";
};
struct PolicyInferenceNode : PoseSource {
    static constexpr std::string_view Name = "PolicyInferenceNode";
};
struct StoredPose {
    static constexpr std::string_view Name = "StoredPose";
    static constexpr Member Inputs[] = { { "in_InitialJointStates", MemberKind::JointStates }, { "in_StoreJointStates", MemberKind::JointStates },
                                         { "Reset", InputEvent }, { "Store", InputEvent } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};

// Blends.

struct BlendSpace {
    static constexpr std::string_view Name = "BlendSpace";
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
    static constexpr Member Inputs[] = { { "in_BaseJointStates", MemberKind::JointStates }, { "Trigger", InputEvent },
                                         { "in_Weight", MemberKind::Float },
                                         { "in_BlendInDuration", MemberKind::Float },
                                         { "in_BlendOutDuration", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_OnFinished", OutputEvent }, { "out_JointStates", MemberKind::Value } };
};
struct RangedBlend {
    static constexpr std::string_view Name = "RangedBlend";
    static constexpr Member Inputs[] = {
        { "in_MotionA", MemberKind::Int64 },      { "in_MotionB", MemberKind::Int64 },     { "in_PlaybackSpeedA", MemberKind::Float },
        { "in_OffsetA", MemberKind::Float },      { "in_LoopA", MemberKind::Bool },        { "in_PlaybackSpeedB", MemberKind::Float },
        { "in_OffsetB", MemberKind::Float },      { "in_LoopB", MemberKind::Bool },        { "in_Synchronize", MemberKind::Bool },
        { "in_RangeA", MemberKind::Float },       { "in_RangeB", MemberKind::Float },      { "in_Value", MemberKind::Float },
    };
    static constexpr Member Outputs[] = { { "out_OnFinishA", OutputEvent }, { "out_OnLoopA", OutputEvent }, { "out_OnFinishB", OutputEvent },
                                          { "out_OnLoopB", OutputEvent },   { "out_JointStates", MemberKind::Value } };
};

// Joints, curves and triggers.

struct LimbIK {
    static constexpr std::string_view Name = "LimbIK";
    static constexpr Member Inputs[] = { { "in_JointStates", MemberKind::JointStates }, { "in_TargetPosition", MemberKind::Vec3 },
                                         { "in_SolveOrientation", MemberKind::Bool },   { "in_TargetOrientation", MemberKind::Vec3 },
                                         { "in_PoleTarget", MemberKind::Vec3 },         { "in_PoleWeight", MemberKind::Float },
                                         { "in_ChainRoot", MemberKind::BodyOrSite },    { "in_EndEffector", MemberKind::BodyOrSite } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct SetJointRotation {
    static constexpr std::string_view Name = "SetJointRotation";
    static constexpr Member Inputs[] = { { "in_JointStates", MemberKind::JointStates }, { "in_Body", MemberKind::BodyOrSite },
                                         { "in_TargetAngle", MemberKind::Float },       { "in_Additive", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_JointStates", MemberKind::Value } };
};
struct MinJerkCurve {
    static constexpr std::string_view Name = "MinJerkCurve";
    static constexpr Member Inputs[] = { { "Reset", InputEvent }, { "in_Duration", MemberKind::Float } };
    static constexpr Member Outputs[] = { { "out_Alpha", MemberKind::Float } };
};
struct BoolTrigger {
    static constexpr std::string_view Name = "BoolTrigger";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Bool }, { "in_TriggerIfTrue", MemberKind::Bool },
                                         { "in_TriggerIfFalse", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_OnTrigger", OutputEvent } };
};

// State machines. The states list the pose they inherit; a transition reflects nothing.

struct StateMachine {
    static constexpr std::string_view Name = "StateMachine";
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_jointStatesA", MemberKind::Value } };
};
struct State {
    static constexpr std::string_view Name = "State";
    static constexpr NoMembers Inputs {};
    static constexpr Member Outputs[] = { { "out_jointStatesA", MemberKind::Value } };
};
struct QuickState {
    static constexpr std::string_view Name = "QuickState";
    static constexpr Member Inputs[] = { { "in_Motion", MemberKind::Int64 } };
    static constexpr Member Outputs[] = { { "out_jointStatesA", MemberKind::Value } };
};
struct TransitionNode {
    static constexpr std::string_view Name = "TransitionNode";
    static constexpr NoMembers Inputs {};
    static constexpr NoMembers Outputs {};
};

} // namespace Tovin::MotionGraph::Reflected
