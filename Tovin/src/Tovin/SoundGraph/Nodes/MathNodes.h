/*
 * Computes sums, products, limits, range mappings, logarithms, remainders and powers of a node's
 * inputs. Each node follows the same path: Init binds the input pointers, and Process reads
 * through them and stores the result in the output member. The pointers start null and Process
 * doesn't test them, so Init has to come first; until the first Process the output holds zero. The
 * helpers in MathDetail carry the integer wrapping and the limiting rule, and the two-input nodes
 * are stamped out by one macro that differs only in names and expression.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <tuple>

#include "Tovin/SoundGraph/NodeMemberNames.h"

// The arithmetic nodes: no events, no state; every frame recomputes the output from the inputs. Int
// arithmetic wraps modulo 2^32; float arithmetic follows IEEE rules, so a comparison with NaN is false.
namespace Tovin::SoundGraph {

namespace MathDetail {
    template <typename T> T Add(T a, T b)
    {
        // Signed overflow is undefined in C++, so the sum is formed in unsigned and converted
        // back: 2147483647 + 1 gives -2147483648. The uint32_t casts suit 32-bit types; a 64-bit T
        // would lose its upper half.
        if constexpr (std::is_integral_v<T>) return T(uint32_t(a) + uint32_t(b));
        else return a + b;
    }
    template <typename T> T Subtract(T a, T b)
    {
        // Unsigned for the same reason as in Add. Divide relies on it to negate -2147483648, and
        // MapRange uses it for the width of its input range.
        if constexpr (std::is_integral_v<T>) return T(uint32_t(a) - uint32_t(b));
        else return a - b;
    }
    template <typename T> T Multiply(T a, T b)
    {
        // The low 32 bits of a product are the same for signed and unsigned operands, so the cast
        // changes no result that fits: -3 x 5 is still -15, while 65536 x 65536 gives 0.
        if constexpr (std::is_integral_v<T>) return T(uint32_t(a) * uint32_t(b));
        else return a * b;
    }
    // Min if Min > In, then Max if Max < that: a NaN bound is ignored, a NaN In passes.
    template <typename T> T Clamp(T in, T min, T max)
    {
        // The order of the operands matters: a false comparison has to fall through to the input,
        // or a NaN bound would replace it.
        const T m = min > in ? min : in;
        // Max is tested last and therefore wins when the bounds are crossed: In 5, Min 10, Max 3
        // first becomes 10, then 3.
        return max < m ? max : m;
    }
}

// The nodes of two inputs and one output.
#define TV_SOUND_BINARY_NODE(Class, First, Second, Out, Expression)                                                \
    template <typename T>                                                                                           \
    class Class : public NodeProcessor {                                                                            \
    public:                                                                                                         \
        using NodeProcessor::NodeProcessor;                                                                         \
        void Init() override { BindInputMembers(*this); }                                                          \
        void Process() override                                                                                     \
        {                                                                                                           \
            const T a = *First;                                                                                     \
            const T b = *Second;                                                                                    \
            Out = (Expression);                                                                                     \
        }                                                                                                           \
        static constexpr auto InputMembers() { return std::tuple{&Class::First, &Class::Second}; }                 \
        static constexpr auto OutputMembers() { return std::tuple{&Class::Out}; }                                  \
                                                                                                                    \
        const T* First = nullptr;                                                                                   \
        const T* Second = nullptr;                                                                                  \
        T Out{};                                                                                                    \
    };

// In the expressions a is the first input and b the second, each read once per frame. Min and Max
// fall back to a when the comparison is false, so a NaN in b is ignored and one in a is passed on.
// Divide tests for zero before it divides, and handles an int divisor of -1 by negation, because
// the quotient of -2147483648 by -1 doesn't fit an int and the division itself would be undefined.
TV_SOUND_BINARY_NODE(Add, in_Value1, in_Value2, out_Out, MathDetail::Add(a, b))
TV_SOUND_BINARY_NODE(Subtract, in_Value1, in_Value2, out_Out, MathDetail::Subtract(a, b))
TV_SOUND_BINARY_NODE(Multiply, in_Value, in_Multiplier, out_Out, MathDetail::Multiply(a, b))
TV_SOUND_BINARY_NODE(Min, in_A, in_B, out_Value, b < a ? b : a)
TV_SOUND_BINARY_NODE(Max, in_A, in_B, out_Value, b > a ? b : a)
// A zero denominator (either sign) gives -1; the int quotient of -2147483648 by -1 wraps to -2147483648.
TV_SOUND_BINARY_NODE(Divide, in_Value, in_Denominator, out_Out,
                     b == T(0) ? T(-1) : (std::is_integral_v<T> && b == T(-1)) ? MathDetail::Subtract(T(0), a) : a / b)

#undef TV_SOUND_BINARY_NODE

template <typename T>
class Clamp : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    // All three inputs are read each frame, so moving bounds act at once.
    void Process() override { out_Value = MathDetail::Clamp(*in_In, *in_Min, *in_Max); }
    static constexpr auto InputMembers() { return std::tuple{&Clamp::in_In, &Clamp::in_Min, &Clamp::in_Max}; }
    static constexpr auto OutputMembers() { return std::tuple{&Clamp::out_Value}; }

    const T* in_In = nullptr;
    const T* in_Min = nullptr;
    const T* in_Max = nullptr;
    T out_Value{};
};

// t = In / (InRangeB - InRangeA) (the value itself, not its distance from InRangeA), then
// (1 - t) x OutRangeA + t x OutRangeB. The int form computes in float and gives -2147483648 for a result
// that is not finite or does not fit.
template <typename T>
class MapRange : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    void Process() override
    {
        // Only the input is limited here; t and the output are not. Without Clamped, an In outside
        // the range extrapolates past the output range.
        const T v = *in_Clamped != 0 ? MathDetail::Clamp(*in_In, *in_InRangeA, *in_InRangeB) : *in_In;
        if constexpr (std::is_same_v<T, float>) {
            // With In 5, an input range of 0 to 10 and an output range of 100 to 200, t is 0.5 and
            // the output 150. Equal range ends divide by zero, and the float form stores the
            // infinity or NaN that follows.
            const float t = v / (*in_InRangeB - *in_InRangeA);
            out_Value = (1.0f - t) * *in_OutRangeA + t * *in_OutRangeB;
        } else {
            // Equal range ends give a width of 0 and so an infinite or NaN t, which the isfinite
            // test below catches.
            const float t = float(v) / float(MathDetail::Subtract(*in_InRangeB, *in_InRangeA));
            const float result = (1.0f - t) * float(*in_OutRangeA) + t * float(*in_OutRangeB);
            // Converting a float that is out of range to int is undefined, so the test has to come
            // before the cast. The upper bound is exclusive because 2147483648 is one more than
            // the largest int, and 2147483647 has no exact float; the lower bound is itself a
            // valid int.
            const bool fits = std::isfinite(result) && result >= -2147483648.0f && result < 2147483648.0f;
            // The cast drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
            out_Value = fits ? int32_t(result) : int32_t(INT32_MIN);
        }
    }
    static constexpr auto InputMembers()
    {
        return std::tuple{&MapRange::in_In,        &MapRange::in_InRangeA, &MapRange::in_InRangeB,
                          &MapRange::in_OutRangeA, &MapRange::in_OutRangeB, &MapRange::in_Clamped};
    }
    static constexpr auto OutputMembers() { return std::tuple{&MapRange::out_Value}; }

    const T* in_In = nullptr;
    const T* in_InRangeA = nullptr;
    const T* in_InRangeB = nullptr;
    const T* in_OutRangeA = nullptr;
    const T* in_OutRangeB = nullptr;
    // A flag in a byte: any non-zero value turns the limiting on.
    const uint8_t* in_Clamped = nullptr;
    T out_Value{};
};

// The logarithm of Value to the base Base.
class Log : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    // Change of base by natural logarithms: Value 8 with Base 2 is about 2.079 / 0.693, which is
    // 3. Nothing is limited: a Value of 0 has an infinite logarithm, a negative one gives NaN, and
    // a Base of 1 divides by zero.
    void Process() override { out_Out = logf(*in_Value) / logf(*in_Base); }
    static constexpr auto InputMembers() { return std::tuple{&Log::in_Base, &Log::in_Value}; }
    static constexpr auto OutputMembers() { return std::tuple{&Log::out_Out}; }

    const float* in_Base = nullptr;
    const float* in_Value = nullptr;
    float out_Out = 0.0f;
};

// The remainder of truncating division (the sign of Value); 0 for a zero Modulo and for -2147483648 % -1.
class Modulo : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    void Process() override
    {
        const int32_t value = *in_Value;
        const int32_t modulo = *in_Modulo;
        // Both special divisors must be caught before the % is evaluated: a zero divisor is
        // undefined, and so is -2147483648 % -1, whose quotient overflows. For other values a
        // divisor of -1 leaves 0 anyway, so the shortcut changes nothing. Example: -7 by 3 gives
        // -1.
        out_Out = modulo == 0 || modulo == -1 ? 0 : value % modulo;
    }
    static constexpr auto InputMembers() { return std::tuple{&Modulo::in_Value, &Modulo::in_Modulo}; }
    static constexpr auto OutputMembers() { return std::tuple{&Modulo::out_Out}; }

    const int32_t* in_Value = nullptr;
    const int32_t* in_Modulo = nullptr;
    int32_t out_Out = 0;
};

// Base raised to Exponent under the rules of powf: an Exponent of 0 gives 1 for any Base, and a
// negative Base with a fractional Exponent gives NaN.
class Power : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    void Process() override { out_Out = powf(*in_Base, *in_Exponent); }
    static constexpr auto InputMembers() { return std::tuple{&Power::in_Base, &Power::in_Exponent}; }
    static constexpr auto OutputMembers() { return std::tuple{&Power::out_Out}; }

    const float* in_Base = nullptr;
    const float* in_Exponent = nullptr;
    float out_Out = 0.0f;
};

} // namespace Tovin::SoundGraph
