/*
 * Compile-time tables describe each node type by three static constants, ShortName, Inputs and
 * Outputs, which DescribeNode<T>() reads by those exact names. The templates choose their member
 * kinds through InputOf and OutputOf and their short name through Instance, so one descriptor
 * serves several value types. List order becomes pin order. Names matter as much as order: the
 * short name and the member name less its prefix form the key for pin type overrides and defaults,
 * so a rename on one side alone loses the table row without a compile error.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

// The members of every runtime sound-graph node type: its short name, then its input members and its output
// members in declaration order. The runtime processors register and bind their endpoints from these lists and
// the design-time catalogue makes its pins from them, so both name an endpoint alike. Each descriptor is named
// as the runtime type it describes; NodeMemberNames (SoundGraph/NodeMemberNames.h) maps the type to it.
namespace Tovin::SoundGraph {

// What a member is: a pointer to the value that feeds an input, an output value, or an event.
enum class MemberKind : uint8_t {
    BoolInput,  // a one-byte bool, any byte but 0 being true
    IntInput,   // int32
    FloatInput, // float32
    Int64Input, // int64 (a wave asset handle)
    IntOutput,
    FloatOutput,
    Int64Output,
    OutputEvent,
    InputEvent, // no prefix: the member function the node runs when the event is pending
};

// One endpoint of a node. The view does not own its text; the lists below use string literals,
// which live as long as the program. The prefix must agree with the kind by hand, since nothing
// here checks it: "in_" for value inputs, "out_" for outputs and output events, none for input
// events.
struct MemberName {
    std::string_view Name; // "in_Value1", "out_Out", "Trigger"
    MemberKind Kind;
};

namespace NodeMembers {

    // The kind of a value input of type T. Whatever is neither float nor int64_t falls through to
    // IntInput, so a bool member has to be written as K::BoolInput, as MapRange does for
    // in_Clamped.
    template <typename T>
    constexpr MemberKind InputOf = std::is_same_v<T, float>     ? MemberKind::FloatInput
                                   : std::is_same_v<T, int64_t> ? MemberKind::Int64Input
                                                                : MemberKind::IntInput;
    // The output counterpart of InputOf, with the same fall-through to int. There is no bool
    // output kind.
    template <typename T>
    constexpr MemberKind OutputOf = std::is_same_v<T, float>     ? MemberKind::FloatOutput
                                    : std::is_same_v<T, int64_t> ? MemberKind::Int64Output
                                                                 : MemberKind::IntOutput;

    // The short name of a template's instance for int, float or int64_t.
    template <typename T>
    constexpr std::string_view Instance(std::string_view ofInt, std::string_view ofFloat, std::string_view ofInt64 = {})
    {
        // Get and GetRandom pass a name for int64_t; the other templates leave it out and so have
        // short names for int and float only. The text must match the table keys exactly, angle
        // brackets included: "Get<int64_t>".
        return std::is_same_v<T, float> ? ofFloat : std::is_same_v<T, int64_t> ? ofInt64 : ofInt;
    }

    using K = MemberKind;
    using M = MemberName;

    // Under the entry name "Add (Audio)" both inputs and the output become Audio pins; under "Add
    // (Float to Audio)" just Value1 and Out do, and Value2 keeps its type.
    template <typename T> struct Add {
        static constexpr std::string_view ShortName = Instance<T>("Add<int>", "Add<float>");
        static constexpr std::array Inputs{M{"in_Value1", InputOf<T>}, M{"in_Value2", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Out", OutputOf<T>}};
    };
    // Order matters here, unlike in Add: Value1 is the first pin and Value2 the second.
    template <typename T> struct Subtract {
        static constexpr std::string_view ShortName = Instance<T>("Subtract<int>", "Subtract<float>");
        static constexpr std::array Inputs{M{"in_Value1", InputOf<T>}, M{"in_Value2", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Out", OutputOf<T>}};
    };
    template <typename T> struct Multiply {
        static constexpr std::string_view ShortName = Instance<T>("Multiply<int>", "Multiply<float>");
        // Value has to stay first: under "Multiply (Audio by Float)" only the first input and the
        // first output become Audio pins, so Multiplier keeps its own type.
        static constexpr std::array Inputs{M{"in_Value", InputOf<T>}, M{"in_Multiplier", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Out", OutputOf<T>}};
    };
    template <typename T> struct Divide {
        static constexpr std::string_view ShortName = Instance<T>("Divide<int>", "Divide<float>");
        // The key of the second input's default is the short name with "Denominator", for example
        // "Divide<float>::Denominator".
        static constexpr std::array Inputs{M{"in_Value", InputOf<T>}, M{"in_Denominator", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Out", OutputOf<T>}};
    };
    // The result is out_Value here and in Max, Clamp and MapRange, not out_Out as in the
    // arithmetic nodes, so its table key ends in "::Value".
    template <typename T> struct Min {
        static constexpr std::string_view ShortName = Instance<T>("Min<int>", "Min<float>");
        static constexpr std::array Inputs{M{"in_A", InputOf<T>}, M{"in_B", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Value", OutputOf<T>}};
    };
    template <typename T> struct Max {
        static constexpr std::string_view ShortName = Instance<T>("Max<int>", "Max<float>");
        static constexpr std::array Inputs{M{"in_A", InputOf<T>}, M{"in_B", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Value", OutputOf<T>}};
    };
    // The member in_In loses only its prefix and gives the pin "In". Under "Clamp (Audio)" the two
    // limits become Audio pins along with it.
    template <typename T> struct Clamp {
        static constexpr std::string_view ShortName = Instance<T>("Clamp<int>", "Clamp<float>");
        static constexpr std::array Inputs{M{"in_In", InputOf<T>}, M{"in_Min", InputOf<T>}, M{"in_Max", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Value", OutputOf<T>}};
    };
    template <typename T> struct MapRange {
        static constexpr std::string_view ShortName = Instance<T>("MapRange<int>", "MapRange<float>");
        // CreateNode addresses these inputs by position: for "Map Range (Audio)" it writes -1, 1,
        // -1, 1 into slots 1 to 4. A member inserted before in_OutRangeB would shift those values
        // onto the wrong pins. Clamped is a bool whatever T is.
        static constexpr std::array Inputs{M{"in_In", InputOf<T>},        M{"in_InRangeA", InputOf<T>},
                                           M{"in_InRangeB", InputOf<T>},  M{"in_OutRangeA", InputOf<T>},
                                           M{"in_OutRangeB", InputOf<T>}, M{"in_Clamped", K::BoolInput}};
        static constexpr std::array Outputs{M{"out_Value", OutputOf<T>}};
    };
    struct Log {
        static constexpr std::string_view ShortName = "Log";
        // The base is the first pin and the value second, the reverse of the value-first order in
        // Multiply, Divide and Modulo.
        static constexpr std::array Inputs{M{"in_Base", K::FloatInput}, M{"in_Value", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Out", K::FloatOutput}};
    };
    // Not a template: both operands and the result are int32.
    struct Modulo {
        static constexpr std::string_view ShortName = "Modulo";
        static constexpr std::array Inputs{M{"in_Value", K::IntInput}, M{"in_Modulo", K::IntInput}};
        static constexpr std::array Outputs{M{"out_Out", K::IntOutput}};
    };
    // Float only, with the base before the exponent.
    struct Power {
        static constexpr std::string_view ShortName = "Power";
        static constexpr std::array Inputs{M{"in_Base", K::FloatInput}, M{"in_Exponent", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Out", K::FloatOutput}};
    };

    template <typename T> struct Get {
        static constexpr std::string_view ShortName = Instance<T>("Get<int>", "Get<float>", "Get<int64_t>");
        // The kind given for in_Array is that of one element. What makes the pin an array is the
        // name's start, "in_Array", which AddMemberPin looks for; under another name it would
        // become a single value. The index stays int32 for each T.
        static constexpr std::array Inputs{M{"Trigger", K::InputEvent}, M{"in_Array", InputOf<T>}, M{"in_Index", K::IntInput}};
        static constexpr std::array Outputs{M{"out_OnTrigger", K::OutputEvent}, M{"out_Element", OutputOf<T>}};
    };
    // Each input event has its own output event, Next with OnNext and Reset with OnReset. The
    // array follows the same naming rule as in Get, and the seed is int32 even when the elements
    // are float or int64_t.
    template <typename T> struct GetRandom {
        static constexpr std::string_view ShortName =
            Instance<T>("GetRandom<int>", "GetRandom<float>", "GetRandom<int64_t>");
        static constexpr std::array Inputs{M{"Next", K::InputEvent}, M{"Reset", K::InputEvent}, M{"in_Array", InputOf<T>},
                                           M{"in_Seed", K::IntInput}};
        static constexpr std::array Outputs{M{"out_OnNext", K::OutputEvent}, M{"out_OnReset", K::OutputEvent},
                                            M{"out_Element", OutputOf<T>}};
    };
    // Like GetRandom, but the array gives way to a Min and Max of type T, and the result is named
    // Value instead of Element.
    template <typename T> struct Random {
        static constexpr std::string_view ShortName = Instance<T>("Random<int>", "Random<float>");
        static constexpr std::array Inputs{M{"Next", K::InputEvent}, M{"Reset", K::InputEvent}, M{"in_Min", InputOf<T>},
                                           M{"in_Max", InputOf<T>}, M{"in_Seed", K::IntInput}};
        static constexpr std::array Outputs{M{"out_OnNext", K::OutputEvent}, M{"out_OnReset", K::OutputEvent},
                                            M{"out_Value", OutputOf<T>}};
    };

    // Times and curves are floats and Looping is a bool. In out_OutEnvelope only the leading
    // "out_" is a prefix, so the pin name begins with "Out".
    struct ADEnvelope {
        static constexpr std::string_view ShortName = "ADEnvelope";
        static constexpr std::array Inputs{M{"Trigger", K::InputEvent},       M{"in_AttackTime", K::FloatInput},
                                           M{"in_DecayTime", K::FloatInput},  M{"in_AttackCurve", K::FloatInput},
                                           M{"in_DecayCurve", K::FloatInput}, M{"in_Looping", K::BoolInput}};
        static constexpr std::array Outputs{M{"out_OnTrigger", K::OutputEvent}, M{"out_OnComplete", K::OutputEvent},
                                            M{"out_OutEnvelope", K::FloatOutput}};
    };
    // The output event out_Trigger yields the pin name "Trigger", which other nodes use for an
    // input. Table keys do not tell the sides apart, so a name must not occur on both sides of one
    // node.
    struct RepeatTrigger {
        static constexpr std::string_view ShortName = "RepeatTrigger";
        static constexpr std::array Inputs{M{"Start", K::InputEvent}, M{"Stop", K::InputEvent}, M{"in_Period", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Trigger", K::OutputEvent}};
    };
    // Two results of different kinds: Count is an int32, while Value is a float like StartValue
    // and StepSize. ResetCount is an int32, as Count is.
    struct TriggerCounter {
        static constexpr std::string_view ShortName = "TriggerCounter";
        static constexpr std::array Inputs{M{"Trigger", K::InputEvent}, M{"Reset", K::InputEvent},
                                           M{"in_StartValue", K::FloatInput}, M{"in_StepSize", K::FloatInput},
                                           M{"in_ResetCount", K::IntInput}};
        static constexpr std::array Outputs{M{"out_OnTrigger", K::OutputEvent}, M{"out_OnReset", K::OutputEvent},
                                            M{"out_Count", K::IntOutput}, M{"out_Value", K::FloatOutput}};
    };
    // The two events map to differently formed outputs: Trigger to DelayedTrigger, with no "On",
    // and Reset to OnReset.
    struct DelayedTrigger {
        static constexpr std::string_view ShortName = "DelayedTrigger";
        static constexpr std::array Inputs{M{"Trigger", K::InputEvent}, M{"Reset", K::InputEvent},
                                           M{"in_DelayTime", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_DelayedTrigger", K::OutputEvent}, M{"out_OnReset", K::OutputEvent}};
    };

    struct Noise {
        static constexpr std::string_view ShortName = "Noise";
        // Type is an int32 to the runtime. PinTypeOfMember would make it a plain Int pin, so an
        // enumeration pin needs an override row for "Noise::Type"; the values are those of
        // NoiseTypeTokens, such as 1 for PinkNoise.
        static constexpr std::array Inputs{M{"in_Seed", K::IntInput}, M{"in_Type", K::IntInput}};
        static constexpr std::array Outputs{M{"out_Value", K::FloatOutput}};
    };
    // The output is a float member, and PinTypeOfMember has no Audio result, so it becomes a Float
    // pin unless an override row for "Sine::Sine" says otherwise.
    struct Sine {
        static constexpr std::string_view ShortName = "Sine";
        static constexpr std::array Inputs{M{"ResetPhase", K::InputEvent}, M{"in_Frequency", K::FloatInput},
                                           M{"in_PhaseOffset", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Sine", K::FloatOutput}};
    };
    struct WavePlayer {
        static constexpr std::string_view ShortName = "WavePlayer";
        // The wave travels as an int64 handle, which PinTypeOfMember turns into an AudioAsset pin.
        // Play and Stop are events without a prefix and become Flow pins.
        static constexpr std::array Inputs{M{"Play", K::InputEvent},          M{"Stop", K::InputEvent},
                                           M{"in_WaveAsset", K::Int64Input},  M{"in_StartTime", K::FloatInput},
                                           M{"in_Loop", K::BoolInput},        M{"in_NumberOfLoops", K::IntInput}};
        // Events come first, then the position, then the two channels. OutLeft and OutRight keep
        // their inner "Out", as only "out_" is cut off.
        static constexpr std::array Outputs{M{"out_OnPlay", K::OutputEvent},         M{"out_OnFinish", K::OutputEvent},
                                            M{"out_OnLooped", K::OutputEvent},       M{"out_PlaybackPosition", K::FloatOutput},
                                            M{"out_OutLeft", K::FloatOutput},        M{"out_OutRight", K::FloatOutput}};
    };

    // T applies to the note alone; the frequency is a float for the int instance too.
    template <typename T> struct NoteToFrequency {
        static constexpr std::string_view ShortName = Instance<T>("NoteToFrequency<int>", "NoteToFrequency<float>");
        static constexpr std::array Inputs{M{"in_MIDINote", InputOf<T>}};
        static constexpr std::array Outputs{M{"out_Frequency", K::FloatOutput}};
    };
    // The note comes out as a float, so its kind matches the input of NoteToFrequency<float>, not
    // that of the int instance.
    struct FrequencyToNote {
        static constexpr std::string_view ShortName = "FrequencyToNote";
        static constexpr std::array Inputs{M{"in_Frequency", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_MIDINote", K::FloatOutput}};
    };
    struct BPMToSeconds {
        static constexpr std::string_view ShortName = "BPMToSeconds";
        static constexpr std::array Inputs{M{"in_BPM", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Seconds", K::FloatOutput}};
    };
    // The value's range, Min and Max, comes before the frequency range.
    struct LinearToLogFrequency {
        static constexpr std::string_view ShortName = "LinearToLogFrequency";
        static constexpr std::array Inputs{M{"in_Value", K::FloatInput}, M{"in_Min", K::FloatInput}, M{"in_Max", K::FloatInput},
                                           M{"in_MinFrequency", K::FloatInput}, M{"in_MaxFrequency", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Frequency", K::FloatOutput}};
    };
    // Takes the same five roles as LinearToLogFrequency with the ranges swapped: the frequency
    // limits come second and third here, the linear limits last. Copying pin positions from one
    // node to the other would therefore mix up the ranges.
    struct FrequencyLogToLinear {
        static constexpr std::string_view ShortName = "FrequencyLogToLinear";
        static constexpr std::array Inputs{M{"in_Frequency", K::FloatInput}, M{"in_MinFrequency", K::FloatInput},
                                           M{"in_MaxFrequency", K::FloatInput}, M{"in_Min", K::FloatInput},
                                           M{"in_Max", K::FloatInput}};
        static constexpr std::array Outputs{M{"out_Value", K::FloatOutput}};
    };

} // namespace NodeMembers
} // namespace Tovin::SoundGraph
