/*
 * Provides the arithmetic nodes of the animation graph. Most are aliases that plug an operation
 * from Ops into a shared value-node template, while MapRange is written out here. MapRange
 * registers its pins on construction, binds them in Start, which ValueNode::Init calls, and
 * computes its output afresh on each Process.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Tovin/AnimationGraph/Nodes/NodeBase.h"

namespace Tovin::AnimationGraph {

namespace Ops = NodeGraph::Ops;

template <typename T> using Add = AnimationValueNodes::Pair<T, Ops::Add<T>>;
template <typename T> using Subtract = AnimationValueNodes::Pair<T, Ops::Subtract<T>>;
template <typename T> using Multiply = AnimationValueNodes::Multiply<T>;
template <typename T> using Divide = AnimationValueNodes::Quotient<T, Ops::Divide<T>>;
using Modulo = AnimationValueNodes::Quotient<int32_t, Ops::Modulo>;
using Power = AnimationValueNodes::Power;
using Log = AnimationValueNodes::Log;
template <typename T> using Min = AnimationValueNodes::Choice<T, Ops::Min<T>>;
template <typename T> using Max = AnimationValueNodes::Choice<T, Ops::Max<T>>;
template <typename T> using Clamp = AnimationValueNodes::Clamp<T>;

// t = v / (InRangeMax - InRangeMin), the (optionally clamped) value itself divided, and the result
// (1 - t) * OutRangeMin + t * OutRangeMax. The int form takes the range difference wrapping, computes in float
// and truncates; a result that is not finite or lies outside the int range is -2147483648.
template <typename T>
class MapRange : public ValueNode {
public:
    explicit MapRange(UUID id) : ValueNode(id)
    {
        // The names given here are the keys Start binds by, so each must match in both places.
        RegisterInputStream(&in_Value, "in_Value");
        RegisterInputStream(&in_InRangeMin, "in_InRangeMin");
        RegisterInputStream(&in_InRangeMax, "in_InRangeMax");
        RegisterInputStream(&in_OutRangeMin, "in_OutRangeMin");
        RegisterInputStream(&in_OutRangeMax, "in_OutRangeMax");
        RegisterInputStream(&in_Clamped, "in_Clamped");
        RegisterOutputStream(out_Value, "out_Value");
    }
    void Start() override
    {
        BindScalarInput(*this, in_Value, "in_Value");
        BindScalarInput(*this, in_InRangeMin, "in_InRangeMin");
        BindScalarInput(*this, in_InRangeMax, "in_InRangeMax");
        BindScalarInput(*this, in_OutRangeMin, "in_OutRangeMin");
        BindScalarInput(*this, in_OutRangeMax, "in_OutRangeMax");
        BindScalarInput(*this, in_Clamped, "in_Clamped");
    }
    // Reads every input without a null check, and the pointers begin as null, so Start must have
    // bound them first.
    float Process(float) override
    {
        const T inMin = *in_InRangeMin, inMax = *in_InRangeMax;
        const T v = *in_Clamped != 0 ? NodeGraph::ClampValue(*in_Value, inMin, inMax) : *in_Value;
        if constexpr (std::is_integral_v<T>) {
            // Subtracting as unsigned avoids signed overflow, which is undefined: 2147483647 -
            // (-1) wraps to -2147483648. Equal range ends give a range of 0, and the division then
            // yields an infinity or NaN that the check below catches.
            const float range = float(int32_t(uint32_t(inMax) - uint32_t(inMin)));
            const float t = float(v) / range;
            const float result = (1.0f - t) * float(*in_OutRangeMin) + t * float(*in_OutRangeMax);
            // Checked before the conversion, which is undefined outside the int range.
            const bool fits = std::isfinite(result) && result >= -2147483648.0f && result < 2147483648.0f;
            // The upper bound is exclusive because float cannot hold 2147483647 and would round it
            // up to 2147483648. The conversion drops the fraction: t = 0.75 over an output range
            // of 0 to 10 gives 7.5 and stores 7.
            out_Value = fits ? int32_t(result) : INT32_MIN;
        } else {
            const float t = v / (inMax - inMin);
            // With t = 0.25 and an output range of 10 to 20 this is 0.75 * 10 + 0.25 * 20 = 12.5.
            out_Value = (1.0f - t) * *in_OutRangeMin + t * *in_OutRangeMax;
        }
        return 0.0f;
    }

    const T* in_Value = nullptr;
    const T* in_InRangeMin = nullptr;
    const T* in_InRangeMax = nullptr;
    const T* in_OutRangeMin = nullptr;
    const T* in_OutRangeMax = nullptr;
    // Held as a byte; any value but 0 turns clamping on.
    const uint8_t* in_Clamped = nullptr;
    T out_Value{};
};

} // namespace Tovin::AnimationGraph
