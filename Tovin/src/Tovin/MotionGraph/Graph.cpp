/*
 * Runs Init and Process over the nodes one by one in container order; Process returns 0 whatever
 * the nodes do.
 */
#include "Tovin/MotionGraph/Graph.h"

namespace Tovin::MotionGraph {

Graph::~Graph() = default;

void Graph::Init(const mjModel_* model, const mjData_* data)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->Init(model, data);
}

float Graph::Process(float timestep)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->Process(timestep);
    return 0.0f;
}

} // namespace Tovin::MotionGraph
