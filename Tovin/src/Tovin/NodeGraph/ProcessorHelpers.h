#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "Tovin/Core/Identifier.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/StreamTables.h"

// What the node processors of the motion and the animation runtimes share: how pins are held and bound,
// and the arithmetic of their value nodes. The templates take any node that has `Streams`.
namespace Tovin::NodeGraph {

// How a pin of type T is held in memory: a bool is one byte, any value but 0 being true.
template <typename T>
using PinStorage = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;

template <typename T>
T ReadPin(const PinStorage<T>* pin)
{
    if constexpr (std::is_same_v<T, bool>)
        return *pin != 0;
    else
        return *pin;
}

// Whether the in-stream views data large enough for a T.
template <typename T>
bool HoldsScalar(const GraphValue::ValueView& view)
{
    return view.GetRawData() && view.GetType().GetValueDataSize() >= sizeof(T);
}

// Binds a scalar input; a bound value too small to hold a T (a default of another kind) reads as zero
// instead of past its end.
template <typename T, typename Node>
void BindScalarInput(Node& node, const T*& member, std::string_view memberName)
{
    static const T s_Zero{};
    const GraphValue::ValueView& view = node.Streams.InStreams.at(MakeEndpointKey(memberName));
    member = HoldsScalar<T>(view) ? reinterpret_cast<const T*>(view.GetRawData()) : &s_Zero;
}

// Binds a scalar input, or leaves it at the node's own default when nothing of that size is bound.
template <typename T, typename Node>
void BindScalarInputOr(Node& node, const T*& member, std::string_view memberName, const T* fallback)
{
    const GraphValue::ValueView& view = node.Streams.InStreams.at(MakeEndpointKey(memberName));
    member = HoldsScalar<T>(view) ? reinterpret_cast<const T*>(view.GetRawData()) : fallback;
}

namespace Ops {
    // Int arithmetic wraps modulo 2^32.
    template <typename T> struct Add {
        T operator()(T a, T b) const
        {
            if constexpr (std::is_integral_v<T>) return T(uint32_t(a) + uint32_t(b));
            else return a + b;
        }
    };
    template <typename T> struct Subtract {
        T operator()(T a, T b) const
        {
            if constexpr (std::is_integral_v<T>) return T(uint32_t(a) - uint32_t(b));
            else return a - b;
        }
    };
    template <typename T> struct Multiply {
        T operator()(T a, T b) const
        {
            if constexpr (std::is_integral_v<T>) return T(uint32_t(a) * uint32_t(b));
            else return a * b;
        }
    };
    // -1 for a zero divisor; the int quotient of -2147483648 by -1 wraps to -2147483648.
    template <typename T> struct Divide {
        T operator()(T a, T b) const
        {
            if (b == T(0))
                return T(-1);
            if constexpr (std::is_integral_v<T>) {
                if (b == -1)
                    return T(0u - uint32_t(a));
            }
            return a / b;
        }
    };
    // The remainder has the sign of the value; a zero divisor gives 0, and so does -1 (no trap for INT_MIN).
    struct Modulo {
        int32_t operator()(int32_t a, int32_t b) const { return b == 0 || b == -1 ? 0 : a % b; }
    };
    struct Power {
        float operator()(float base, float exponent) const { return powf(base, exponent); }
    };
    struct Log {
        float operator()(float base, float value) const { return logf(value) / logf(base); }
    };
    // Value1 unless the comparison with Value2 holds, so NaNs and signed zeros behave reproducibly.
    template <typename T> struct Min {
        T operator()(T a, T b) const { return b < a ? b : a; }
    };
    template <typename T> struct Max {
        T operator()(T a, T b) const { return b > a ? b : a; }
    };
    template <typename T> struct Equal { bool operator()(T a, T b) const { return a == b; } };
    template <typename T> struct NotEqual { bool operator()(T a, T b) const { return a != b; } };
    template <typename T> struct Greater { bool operator()(T a, T b) const { return a > b; } };
    template <typename T> struct GreaterEqual { bool operator()(T a, T b) const { return a >= b; } };
    template <typename T> struct Less { bool operator()(T a, T b) const { return a < b; } };
    template <typename T> struct LessEqual { bool operator()(T a, T b) const { return a <= b; } };
    struct And { bool operator()(bool a, bool b) const { return a && b; } };
    struct Or { bool operator()(bool a, bool b) const { return a || b; } };
} // namespace Ops

// t = Min if Min > Value, else Value; the result is Max if Max < t, else t.
template <typename T>
T ClampValue(T value, T min, T max)
{
    const T t = min > value ? min : value;
    return max < t ? max : t;
}

// A float result as an int, truncated toward zero; NaN gives 0 and values beyond the int range saturate.
inline int32_t SaturatingInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The random step of the graph runtimes' random and noise nodes: a Lehmer step whose product wraps to 32 bits
// before the remainder, which keeps the dividend's sign, so the state can be negative and 0 stays 0.
constexpr int32_t NextRandomState(int32_t state) { return int32_t(uint32_t(state) * 48271u) % 2147483647; }

// The number of T elements the in-stream "Array" holds now: its element count, bounded by what its data can
// hold (an array of smaller elements is not read past its end). 0 for anything but an array.
template <typename T, typename Node>
uint32_t ArrayCount(const Node& node)
{
    static const Identifier ArrayID("Array");
    const GraphValue::ValueView& view = node.Streams.InStreams.at(ArrayID);
    if (!view.IsArray() || !view.GetRawData())
        return 0;
    const uint64_t fits = view.GetType().GetValueDataSize() / sizeof(T);
    return uint32_t(std::min<uint64_t>(view.Size(), fits));
}

template <typename Node>
const void* ArrayData(const Node& node)
{
    static const Identifier ArrayID("Array");
    return node.Streams.InStreams.at(ArrayID).GetRawData();
}

// Loop events one update fires at most: the size of a graph's outgoing event queue.
inline constexpr uint32_t MaxLoopEventsPerUpdate = 1024;

// The end of one playback step at normalised time t: a looping clip wraps into [0, 1) and fires onLoop once
// per wrap (forwards or, at a negative speed, backwards), at most MaxLoopEventsPerUpdate times, the time
// still wrapping by every turn; a clip that does not loop stops at 0 or 1 and fires onFinish once. Returns
// the new time. Event is a runtime's output event (callable with an Identifier).
template <typename Event>
float WrapPlayback(float t, bool loop, float speed, bool& stopped, const Event& onLoop, Identifier loopID,
                   const Event& onFinish, Identifier finishID)
{
    if (loop) {
        // In double: past 2^24 turns a float count no longer changes when one is added.
        const double time = double(t);
        const double whole = std::isfinite(time) ? std::floor(time) : 0.0;
        const double turns = std::isfinite(time) ? (speed >= 0.0f ? whole : -whole) : double(MaxLoopEventsPerUpdate);
        const uint32_t events = turns > 0.0 ? uint32_t(std::min(turns, double(MaxLoopEventsPerUpdate))) : 0;
        for (uint32_t i = 0; i < events; ++i)
            onLoop(loopID);
        const float wrapped = std::isfinite(time) ? float(time - whole) : 0.0f;
        return wrapped < 1.0f ? wrapped : 0.0f;
    }
    if (t > 1.0f || t < 0.0f) {
        t = t > 1.0f ? 1.0f : 0.0f;
        stopped = true;
        onFinish(finishID);
    }
    return t;
}

// Normalised time advanced by `seconds` of a clip `duration` long. A clip of no length does not move (its
// one sample is all there is), so its time never becomes infinite.
inline float AdvanceNormalised(float time, float seconds, float duration)
{
    return duration > 0.0f ? time + seconds / duration : time;
}

// How the three vertices of a blend space advance in one frame: two or three synchronised ones at one
// normalised rate over their weighted length (each its length x timestep / that length; a length of 0 moves
// them by the plain timestep), the others by the timestep. Duration is the warped length, or unwarped the
// length of the vertex whose time the blend reports (Timing: the first synchronised one, else the first).
struct ThreeVertexSteps {
    std::array<float, 3> Timesteps{};
    float Duration = 0.0f;
    size_t Timing = 0;
};

inline ThreeVertexSteps StepThreeVertices(const std::array<bool, 3>& synchronized, const std::array<float, 3>& durations,
                                          const std::array<float, 3>& weights, float timestep)
{
    ThreeVertexSteps steps;
    steps.Timesteps = {timestep, timestep, timestep};
    const int count = int(synchronized[0]) + int(synchronized[1]) + int(synchronized[2]);
    if (count < 2) {
        steps.Timing = synchronized[0] ? 0 : synchronized[1] ? 1 : synchronized[2] ? 2 : 0;
        steps.Duration = durations[steps.Timing];
        return steps;
    }
    float weighted = 0.0f, weight = 0.0f;
    for (size_t k = 0; k < 3; k++)
        if (synchronized[k]) {
            weighted += durations[k] * weights[k];
            weight += weights[k];
        }
    steps.Duration = count == 3 ? weighted : weighted / weight;
    for (size_t k = 0; k < 3; k++)
        if (synchronized[k] && steps.Duration > 0.0f)
            steps.Timesteps[k] = durations[k] * timestep / steps.Duration;
    steps.Timing = synchronized[0] ? 0 : 1;
    return steps;
}

} // namespace Tovin::NodeGraph
