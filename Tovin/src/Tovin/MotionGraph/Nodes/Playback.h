#pragma once

#include "Tovin/NodeGraph/ProcessorHelpers.h"

namespace Tovin::MotionGraph {

// The playback steps the motion clip nodes share with the animation ones.
using NodeGraph::AdvanceNormalised;
using NodeGraph::MaxLoopEventsPerUpdate;
using NodeGraph::WrapPlayback;

} // namespace Tovin::MotionGraph
