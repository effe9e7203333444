/*
 * Describes value nodes as compile-time data: each node struct carries a Name and ordered Inputs
 * and Outputs arrays, and holds no run-time state and does no evaluation. KindOf and ArrayOf turn
 * a C++ type into a pin kind and Twin picks the matching type name, so one template body serves
 * both the int and the float twin. Nodes that exist for one type only write their kinds out. The
 * six checks and the two-input boolean nodes inherit their pin lists from Comparison and add just
 * a Name.
 */
#pragma once

// The members of the value node types the motion and the animation graph share, with the same type names:
// arrays, vectors, arithmetic, ranges, comparisons, boolean logic and the bool trigger. Each descriptor is named
// after the run-time class it describes, which is never included here.
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Tovin/NodeGraph/Registry/MemberPins.h"

namespace Tovin::Nodes::ValueNodes {

// What the graph kinds' member lists name, taken in with the value node types.
using Nodes::Member;
using Nodes::MemberKind;
using Nodes::MembersOf;
using Nodes::NodeMembers;
using NoMembers = std::array<Member, 0>;

// Matches exact types only and has no failing case: whatever is not listed becomes Value.
// KindOf<int64_t> is Int64, while KindOf<double> is Value and still compiles, so a new value type
// needs its own branch here before a descriptor relies on it.
template <typename T>
constexpr MemberKind KindOf = std::is_same_v<T, bool>      ? MemberKind::Bool
                              : std::is_same_v<T, int>     ? MemberKind::Int
                              : std::is_same_v<T, float>   ? MemberKind::Float
                              : std::is_same_v<T, int64_t> ? MemberKind::Int64
                                                           : MemberKind::Value;
// The last branch takes every type other than int and float, so ArrayOf gives no error for an
// unexpected type. In Get that check comes from Twin, which rejects other types when the Name is
// formed.
template <typename T>
constexpr MemberKind ArrayOf = std::is_same_v<T, int> ? MemberKind::IntArray : std::is_same_v<T, float> ? MemberKind::FloatArray
                                                                                                        : MemberKind::Int64Array;

// The type name of an int or float twin.
template <typename T>
constexpr std::string_view Twin(std::string_view ofInt, std::string_view ofFloat)
{
    // Without this check the conditional below would hand any third type the float name:
    // Add<int64_t>::Name would read "Add<float>". With it, using that name stops the build.
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);
    return std::is_same_v<T, int> ? ofInt : ofFloat;
}

// Short names for the two event kinds, so that a member list can mix events with values and stay
// readable.
constexpr MemberKind InputEvent = MemberKind::InputEvent, OutputEvent = MemberKind::OutputEvent;

// Arrays and vectors.

template <typename T>
struct Get {
    // Get<float> takes a FloatArray and gives a Float; Get<int> takes an IntArray and gives an
    // Int.
    static constexpr std::string_view Name = Twin<T>("Get<int>", "Get<float>");
    // The index is an Int whatever the element type, so it must not follow T.
    static constexpr Member Inputs[] = { { "in_Array", ArrayOf<T> }, { "in_Index", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Element", KindOf<T> } };
};
// Twin accepts int and float only, so the 64-bit case needs a full specialization. That replaces
// the primary template completely, which is why all three fields are repeated; a change to Get's
// pins has to be made in both places.
template <>
struct Get<int64_t> {
    static constexpr std::string_view Name = "Get<int64_t>";
    static constexpr Member Inputs[] = { { "in_Array", MemberKind::Int64Array }, { "in_Index", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Element", MemberKind::Int64 } };
};

// Declared without a body on purpose of type checking: GetRandom<int> is an incomplete type, and
// reading its members fails to compile. Another element type needs its own specialization, like
// the one below.
template <typename T>
struct GetRandom;
template <>
struct GetRandom<int64_t> {
    static constexpr std::string_view Name = "GetRandom<int64_t>";
    // Events and values share one ordered list; the kind, not the position, tells them apart.
    static constexpr Member Inputs[] = { { "Next", InputEvent }, { "Reset", InputEvent }, { "in_Array", MemberKind::Int64Array },
                                         { "in_Seed", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Element", MemberKind::Int64 } };
};

struct MakeVec3 {
    static constexpr std::string_view Name = "MakeVec3";
    static constexpr Member Inputs[] = { { "in_X", MemberKind::Float }, { "in_Y", MemberKind::Float }, { "in_Z", MemberKind::Float } };
    // Given the general Value kind, the one KindOf falls back to, whereas SplitVec3 lists its
    // input as Vec3. Code that looks for vector pins by kind sees the two differently.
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
    // For T = int this gives "Add<int>" with Int on both inputs and the output; for T = float,
    // "Add<float>" with Float on all three.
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
    // The operands have separate roles here and in Divide, so they carry separate names in place
    // of the numbered pair of Add and Subtract.
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> }, { "in_Multiplier", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", KindOf<T> } };
};
template <typename T>
struct Divide {
    static constexpr std::string_view Name = Twin<T>("Divide<int>", "Divide<float>");
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> }, { "in_Divisor", KindOf<T> } };
    static constexpr Member Outputs[] = { { "out_Out", KindOf<T> } };
};
// Exists for int alone, so it is no template and has no type suffix in its Name.
struct Modulo {
    static constexpr std::string_view Name = "Modulo";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Int }, { "in_Divisor", MemberKind::Int } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Int } };
};
// The float-only counterpart: both operands and the result are Float, with no int twin to choose.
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
    // Range nodes call their output out_Value, while the arithmetic nodes call theirs out_Out. A
    // lookup by member name has to use the right one.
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
    // MapRange<int> therefore lists five Int inputs and then a Bool. KindOf<T> on the last member
    // would make the switch a number.
    static constexpr Member Inputs[] = { { "in_Value", KindOf<T> },       { "in_InRangeMin", KindOf<T> },  { "in_InRangeMax", KindOf<T> },
                                         { "in_OutRangeMin", KindOf<T> }, { "in_OutRangeMax", KindOf<T> }, { "in_Clamped", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_Value", KindOf<T> } };
};

// Comparisons: two numbers in, a bool out.

template <typename T>
struct Comparison {
    // Shared by the six checks and by And and Or, so a change to either list reaches all eight.
    // The base has no Name and is not a complete descriptor by itself.
    static constexpr Member Inputs[] = { { "in_Value1", KindOf<T> }, { "in_Value2", KindOf<T> } };
    // Fixed to Bool rather than KindOf<T>, because the result of comparing two floats is not a
    // float.
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Bool } };
};
// CheckEqual<float>::Inputs is found through the base and holds two Float members; only the Name
// is formed here. The other checks work the same way.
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
    // Comparison<bool> resolves KindOf<bool> to Bool for both inputs. The Name is a plain literal,
    // since Twin would refuse bool.
    static constexpr std::string_view Name = "And";
};
struct Or : Comparison<bool> {
    static constexpr std::string_view Name = "Or";
};
// Has a single input, so it cannot borrow the pair that Comparison supplies.
struct Not {
    static constexpr std::string_view Name = "Not";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_Out", MemberKind::Bool } };
};

// Takes a value and two switches, all Bool, and differs from the nodes above in that its one
// output is an event and not a value.
struct BoolTrigger {
    static constexpr std::string_view Name = "BoolTrigger";
    static constexpr Member Inputs[] = { { "in_Value", MemberKind::Bool }, { "in_TriggerIfTrue", MemberKind::Bool },
                                         { "in_TriggerIfFalse", MemberKind::Bool } };
    static constexpr Member Outputs[] = { { "out_OnTrigger", OutputEvent } };
};

} // namespace Tovin::Nodes::ValueNodes
