/*
 * Names the graph's arithmetic nodes by pairing shared node templates with operations from Ops,
 * and adds a node that maps a value from one range onto another. That node's constructor registers
 * the streams, Init binds the input pointers, and Process reads through them and writes the
 * output. The pointers start null and are read unchecked, so Init has to come before the first
 * Process.
 */
#pragma once

#include <cstdint>

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

namespace Ops = NodeGraph::Ops;
using NodeGraph::ClampValue;
using NodeGraph::SaturatingInt;

template <typename T> using Add = MotionValueNodes::Pair<T, Ops::Add<T>>;
template <typename T> using Subtract = MotionValueNodes::Pair<T, Ops::Subtract<T>>;
template <typename T> using Multiply = MotionValueNodes::Multiply<T>;
template <typename T> using Divide = MotionValueNodes::Quotient<T, Ops::Divide<T>>;
using Modulo = MotionValueNodes::Quotient<int32_t, Ops::Modulo>;
using Power = MotionValueNodes::Power;
using Log = MotionValueNodes::Log;
template <typename T> using Min = MotionValueNodes::Choice<T, Ops::Min<T>>;
template <typename T> using Max = MotionValueNodes::Choice<T, Ops::Max<T>>;
template <typename T> using Clamp = MotionValueNodes::Clamp<T>;

// t = (Value - InRangeMin) / (InRangeMax - InRangeMin), mapped onto the out range; the int form saturates.
template <typename T>
class MapRange : public NodeProcessor {
public:
    explicit MapRange(UUID id) : NodeProcessor(id)
    {
        RegisterInputStream(&in_Value, "in_Value");
        RegisterInputStream(&in_InRangeMin, "in_InRangeMin");
        RegisterInputStream(&in_InRangeMax, "in_InRangeMax");
        RegisterInputStream(&in_OutRangeMin, "in_OutRangeMin");
        RegisterInputStream(&in_OutRangeMax, "in_OutRangeMax");
        RegisterInputStream(&in_Clamped, "in_Clamped");
        RegisterOutputStream(out_Value, "out_Value");
    }
    void Init(const mjModel_*, const mjData_*) override
    {
        BindScalarInput(*this, in_Value, "in_Value");
        BindScalarInput(*this, in_InRangeMin, "in_InRangeMin");
        BindScalarInput(*this, in_InRangeMax, "in_InRangeMax");
        BindScalarInput(*this, in_OutRangeMin, "in_OutRangeMin");
        BindScalarInput(*this, in_OutRangeMax, "in_OutRangeMax");
        BindScalarInput(*this, in_Clamped, "in_Clamped");
    }
    float Process(float) override
    {
        const T inMin = *in_InRangeMin, inMax = *in_InRangeMax;
        // Clamping the input keeps the result between the out bounds, even when OutRangeMin is
        // above OutRangeMax, as long as InRangeMin is below InRangeMax.
        const T v = *in_Clamped != 0 ? ClampValue(*in_Value, inMin, inMax) : *in_Value;
        // The int differences are taken unsigned, where overflow wraps instead of being undefined,
        // and become floats before the division, so 5 in 0 to 10 gives 0.5 and not an integer 0.
        float r;
        if constexpr (std::is_integral_v<T>)
            r = float(int32_t(uint32_t(v) - uint32_t(inMin))) / float(int32_t(uint32_t(inMax) - uint32_t(inMin)));
        else
            r = (v - inMin) / (inMax - inMin);
        // r = 0 gives OutRangeMin and r = 1 OutRangeMax; r = 0.5 onto 100 to 200 gives 50 + 100 =
        // 150.
        const float result = (1.0f - r) * float(*in_OutRangeMin) + r * float(*in_OutRangeMax);
        if constexpr (std::is_integral_v<T>)
            out_Value = SaturatingInt(result);
        else
            out_Value = result;
        return 0.0f;
    }

    const T* in_Value = nullptr;
    const T* in_InRangeMin = nullptr;
    const T* in_InRangeMax = nullptr;
    const T* in_OutRangeMin = nullptr;
    const T* in_OutRangeMax = nullptr;
    const uint8_t* in_Clamped = nullptr;
    T out_Value{};
};

} // namespace Tovin::MotionGraph
