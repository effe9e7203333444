#pragma once

#include "Tovin/Core/Ref.h"

// Shells of the live graph instances that animation and robot-controller components hold, until
// the graph runtimes exist.
namespace Tovin::AnimationGraph {
class AnimationGraph : public RefCounted {};
} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {
class MotionGraph : public RefCounted {};
} // namespace Tovin::MotionGraph
