#pragma once

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

using MakeVec3 = MotionValueNodes::MakeVec3;
using SplitVec3 = MotionValueNodes::SplitVec3;

} // namespace Tovin::MotionGraph
