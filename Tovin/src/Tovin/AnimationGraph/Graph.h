#pragma once

#include "Tovin/AnimationGraph/NodeProcessor.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/NodeGraph/ProcessorGraph.h"

namespace Tovin::AnimationGraph {

// The animation runtime's container of processors (NodeGraph/ProcessorGraph.h), inited with the skeleton.
class Graph : public NodeGraph::ProcessorGraph<NodeProcessor, StreamWriter>, public RefCounted {
public:
    explicit Graph(UUID id) : ProcessorGraph(id) {}
    ~Graph() override;

    void Init(const Skeleton* skeleton) override;
    float Process(float timestep) override;
};

} // namespace Tovin::AnimationGraph
