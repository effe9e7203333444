/*
 * Names the comparison and boolean nodes by picking a shared value-node template and, except for
 * Not, the operation it applies. The aliases add no code or state of their own, so binding and
 * evaluation come entirely from those templates.
 */
#pragma once

#include "Tovin/AnimationGraph/Nodes/MathNodes.h"

namespace Tovin::AnimationGraph {

// Comparisons: signed for ints, ordered for floats (a NaN makes all but CheckNotEqual false).
template <typename T> using CheckEqual = AnimationValueNodes::Check<T, Ops::Equal<T>>;
template <typename T> using CheckNotEqual = AnimationValueNodes::Check<T, Ops::NotEqual<T>>;
template <typename T> using CheckGreater = AnimationValueNodes::Check<T, Ops::Greater<T>>;
template <typename T> using CheckGreaterEqual = AnimationValueNodes::Check<T, Ops::GreaterEqual<T>>;
template <typename T> using CheckLess = AnimationValueNodes::Check<T, Ops::Less<T>>;
template <typename T> using CheckLessEqual = AnimationValueNodes::Check<T, Ops::LessEqual<T>>;

using And = AnimationValueNodes::Pair<bool, Ops::And>;
using Or = AnimationValueNodes::Pair<bool, Ops::Or>;
using Not = AnimationValueNodes::Not;

} // namespace Tovin::AnimationGraph
