#pragma once

#include <string_view>

#include "Tovin/AnimationGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/ValueNodes.h"
#include "Tovin/Renderer/Pose.h"

namespace Tovin::AnimationGraph {

using NodeGraph::BindScalarInput;
using NodeGraph::BindScalarInputOr;
using NodeGraph::ReadPin;

// The pose an input is bound to, or null when the in-stream holds anything else than a pose of boneCount + 1
// slots (a default value, a pose of another skeleton), which the node treats as unbound.
const Pose* BindPoseInput(NodeProcessor& node, std::string_view memberName, uint32_t boneCount);

// The base of the animation graph's value nodes (NodeGraph/ValueNodes.h): Init binds their inputs.
class ValueNode : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init(const Skeleton*) final { Start(); }
    virtual void Start() = 0;
};

using AnimationValueNodes = NodeGraph::ValueNodes<ValueNode>;

} // namespace Tovin::AnimationGraph
