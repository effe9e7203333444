/*
 * Passes Init and Process on to each node in the order Nodes holds them; Process itself returns
 * zero.
 */
#include "Tovin/AnimationGraph/Graph.h"

namespace Tovin::AnimationGraph {

Graph::~Graph() = default;

void Graph::Init(const Skeleton* skeleton)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->Init(skeleton);
}

float Graph::Process(float timestep)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->Process(timestep);
    return 0.0f;
}

} // namespace Tovin::AnimationGraph
