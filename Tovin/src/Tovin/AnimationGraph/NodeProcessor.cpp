/*
 * Neutral defaults: a processor overrides only what it needs, and otherwise does nothing and
 * reports zero times.
 */
#include "Tovin/AnimationGraph/NodeProcessor.h"

namespace Tovin::AnimationGraph {

void NodeProcessor::Init(const Skeleton*) {}
float NodeProcessor::Process(float) { return 0.0f; }
float NodeProcessor::GetAnimationDuration() { return 0.0f; }
float NodeProcessor::GetAnimationTime() { return 0.0f; }
void NodeProcessor::SetAnimationTime(float) {}

} // namespace Tovin::AnimationGraph
