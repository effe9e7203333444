#pragma once

#include "Tovin/Core/Ref.h"
#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/ProcessorGraph.h"

namespace Tovin::MotionGraph {

// The motion runtime's container of processors (NodeGraph/ProcessorGraph.h), inited with the model and
// its data.
class Graph : public NodeGraph::ProcessorGraph<NodeProcessor, StreamWriter>, public RefCounted {
public:
    explicit Graph(UUID id) : ProcessorGraph(id) {}
    ~Graph() override;

    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;
};

} // namespace Tovin::MotionGraph
