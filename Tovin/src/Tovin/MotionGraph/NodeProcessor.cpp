/*
 * Supplies do-nothing defaults, so a derived processor overrides just what it needs; Process
 * reports no timestep left over.
 */
#include "Tovin/MotionGraph/NodeProcessor.h"

namespace Tovin::MotionGraph {

void NodeProcessor::Init(const mjModel_*, const mjData_*) {}
float NodeProcessor::Process(float) { return 0.0f; }
float NodeProcessor::GetMotionDuration() { return 0.0f; }
float NodeProcessor::GetMotionTime() { return 0.0f; }
void NodeProcessor::SetTime(float) {}

} // namespace Tovin::MotionGraph
