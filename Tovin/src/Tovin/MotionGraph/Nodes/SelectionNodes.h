/*
 * Brings the value-node templates and random-state helper into the motion graph namespace by
 * alias.
 */
#pragma once

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

using NodeGraph::NextRandomState;

template <typename T> using Get = MotionValueNodes::Get<T>;
template <typename T> using GetRandom = MotionValueNodes::GetRandom<T>;

} // namespace Tovin::MotionGraph
