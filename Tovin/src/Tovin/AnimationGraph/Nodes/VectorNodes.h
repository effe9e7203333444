#pragma once

#include "Tovin/AnimationGraph/Nodes/NodeBase.h"

namespace Tovin::AnimationGraph {

using MakeVec3 = AnimationValueNodes::MakeVec3;
using SplitVec3 = AnimationValueNodes::SplitVec3;

} // namespace Tovin::AnimationGraph
