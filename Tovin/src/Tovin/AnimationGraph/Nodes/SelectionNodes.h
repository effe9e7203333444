#pragma once

#include "Tovin/AnimationGraph/Nodes/NodeBase.h"

namespace Tovin::AnimationGraph {

// "Get (Animation)" and "Get Random (Animation)" are the int64 instances.
template <typename T> using Get = AnimationValueNodes::Get<T>;
template <typename T> using GetRandom = AnimationValueNodes::GetRandom<T>;

} // namespace Tovin::AnimationGraph
