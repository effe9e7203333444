#pragma once

#include "Tovin/MotionGraph/Nodes/MathNodes.h"

namespace Tovin::MotionGraph {

// Comparisons: signed for ints, ordered for floats (a NaN makes all but CheckNotEqual false).
template <typename T> using CheckEqual = MotionValueNodes::Check<T, Ops::Equal<T>>;
template <typename T> using CheckNotEqual = MotionValueNodes::Check<T, Ops::NotEqual<T>>;
template <typename T> using CheckGreater = MotionValueNodes::Check<T, Ops::Greater<T>>;
template <typename T> using CheckGreaterEqual = MotionValueNodes::Check<T, Ops::GreaterEqual<T>>;
template <typename T> using CheckLess = MotionValueNodes::Check<T, Ops::Less<T>>;
template <typename T> using CheckLessEqual = MotionValueNodes::Check<T, Ops::LessEqual<T>>;

using And = MotionValueNodes::Pair<bool, Ops::And>;
using Or = MotionValueNodes::Pair<bool, Ops::Or>;
using Not = MotionValueNodes::Not;

} // namespace Tovin::MotionGraph
