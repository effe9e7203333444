#pragma once

#include "Tovin/MotionGraph/Nodes/MathNodes.h"

namespace Tovin::MotionGraph {

// Comparisons: signed for ints, ordered for floats (a NaN makes all but CheckNotEqual false).
#define TV_MOTION_COMPARISON(Name, Op)                                                                            \
    template <typename T>                                                                                         \
    class Name : public BinaryNode<T, bool, Ops::Op<T>> {                                                         \
    public:                                                                                                       \
        explicit Name(UUID id) : BinaryNode<T, bool, Ops::Op<T>>(id, "in_Value1", "in_Value2", "out_Out") {}      \
    };
TV_MOTION_COMPARISON(CheckEqual, Equal)
TV_MOTION_COMPARISON(CheckNotEqual, NotEqual)
TV_MOTION_COMPARISON(CheckGreater, Greater)
TV_MOTION_COMPARISON(CheckGreaterEqual, GreaterEqual)
TV_MOTION_COMPARISON(CheckLess, Less)
TV_MOTION_COMPARISON(CheckLessEqual, LessEqual)
#undef TV_MOTION_COMPARISON

class And : public BinaryNode<bool, bool, Ops::And> {
public:
    explicit And(UUID id) : BinaryNode(id, "in_Value1", "in_Value2", "out_Out") {}
};
class Or : public BinaryNode<bool, bool, Ops::Or> {
public:
    explicit Or(UUID id) : BinaryNode(id, "in_Value1", "in_Value2", "out_Out") {}
};

class Not : public NodeProcessor {
public:
    explicit Not(UUID id) : NodeProcessor(id)
    {
        RegisterInputStream(&in_Value, "in_Value");
        RegisterOutputStream(out_Out, "out_Out");
    }
    void Init(const mjModel_*, const mjData_*) override { BindScalarInput(*this, in_Value, "in_Value"); }
    float Process(float) override
    {
        out_Out = *in_Value == 0;
        return 0.0f;
    }

    const uint8_t* in_Value = nullptr;
    bool out_Out = false;
};

} // namespace Tovin::MotionGraph
