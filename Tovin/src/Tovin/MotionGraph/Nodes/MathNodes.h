#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// A node of two inputs and one output: out = Op(in1, in2). The pin names are the member names the node type
// declares ("in_Value1", "out_Out"); the editor's node registry derives the same names.
template <typename In, typename Out, typename Op>
class BinaryNode : public NodeProcessor {
public:
    BinaryNode(UUID id, const char* first, const char* second, const char* out)
        : NodeProcessor(id), m_First(first), m_Second(second)
    {
        RegisterInputStream(&in_First, first);
        RegisterInputStream(&in_Second, second);
        RegisterOutputStream(out_Out, out);
    }
    void Init(const mjModel_*, const mjData_*) override
    {
        BindScalarInput(*this, in_First, m_First);
        BindScalarInput(*this, in_Second, m_Second);
    }
    float Process(float) override
    {
        out_Out = Op()(ReadPin<In>(in_First), ReadPin<In>(in_Second));
        return 0.0f;
    }

    const PinStorage<In>* in_First = nullptr;
    const PinStorage<In>* in_Second = nullptr;
    Out out_Out{};

private:
    const char* m_First;
    const char* m_Second;
};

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

template <typename T>
class Add : public BinaryNode<T, T, Ops::Add<T>> {
public:
    explicit Add(UUID id) : BinaryNode<T, T, Ops::Add<T>>(id, "in_Value1", "in_Value2", "out_Out") {}
};
template <typename T>
class Subtract : public BinaryNode<T, T, Ops::Subtract<T>> {
public:
    explicit Subtract(UUID id) : BinaryNode<T, T, Ops::Subtract<T>>(id, "in_Value1", "in_Value2", "out_Out") {}
};
template <typename T>
class Multiply : public BinaryNode<T, T, Ops::Multiply<T>> {
public:
    explicit Multiply(UUID id) : BinaryNode<T, T, Ops::Multiply<T>>(id, "in_Value", "in_Multiplier", "out_Out") {}
};
template <typename T>
class Divide : public BinaryNode<T, T, Ops::Divide<T>> {
public:
    explicit Divide(UUID id) : BinaryNode<T, T, Ops::Divide<T>>(id, "in_Value", "in_Divisor", "out_Out") {}
};
class Modulo : public BinaryNode<int32_t, int32_t, Ops::Modulo> {
public:
    explicit Modulo(UUID id) : BinaryNode(id, "in_Value", "in_Divisor", "out_Out") {}
};
class Power : public BinaryNode<float, float, Ops::Power> {
public:
    explicit Power(UUID id) : BinaryNode(id, "in_Base", "in_Exponent", "out_Out") {}
};
class Log : public BinaryNode<float, float, Ops::Log> {
public:
    explicit Log(UUID id) : BinaryNode(id, "in_Base", "in_Value", "out_Out") {}
};
template <typename T>
class Min : public BinaryNode<T, T, Ops::Min<T>> {
public:
    explicit Min(UUID id) : BinaryNode<T, T, Ops::Min<T>>(id, "in_Value1", "in_Value2", "out_Value") {}
};
template <typename T>
class Max : public BinaryNode<T, T, Ops::Max<T>> {
public:
    explicit Max(UUID id) : BinaryNode<T, T, Ops::Max<T>>(id, "in_Value1", "in_Value2", "out_Value") {}
};

// t = Min if Min > Value, else Value; the result is Max if Max < t, else t.
template <typename T>
T ClampValue(T value, T min, T max)
{
    const T t = min > value ? min : value;
    return max < t ? max : t;
}

template <typename T>
class Clamp : public NodeProcessor {
public:
    explicit Clamp(UUID id) : NodeProcessor(id)
    {
        RegisterInputStream(&in_Value, "in_Value");
        RegisterInputStream(&in_Min, "in_Min");
        RegisterInputStream(&in_Max, "in_Max");
        RegisterOutputStream(out_Value, "out_Value");
    }
    void Init(const mjModel_*, const mjData_*) override
    {
        BindScalarInput(*this, in_Value, "in_Value");
        BindScalarInput(*this, in_Min, "in_Min");
        BindScalarInput(*this, in_Max, "in_Max");
    }
    float Process(float) override
    {
        out_Value = ClampValue(*in_Value, *in_Min, *in_Max);
        return 0.0f;
    }

    const T* in_Value = nullptr;
    const T* in_Min = nullptr;
    const T* in_Max = nullptr;
    T out_Value{};
};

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
        const T v = *in_Clamped != 0 ? ClampValue(*in_Value, inMin, inMax) : *in_Value;
        float r;
        if constexpr (std::is_integral_v<T>)
            r = float(int32_t(uint32_t(v) - uint32_t(inMin))) / float(int32_t(uint32_t(inMax) - uint32_t(inMin)));
        else
            r = (v - inMin) / (inMax - inMin);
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
