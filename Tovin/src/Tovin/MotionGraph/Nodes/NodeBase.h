#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/ValueNodes.h"
#include "Tovin/Scene/JointStates.h"

namespace Tovin::MotionGraph {

// A "JointStates" value is viewed over the record itself: the packed header (two floats, two counts) is the
// record's first 16 bytes.
static_assert(offsetof(JointStates, MotionDuration) == 0 && offsetof(JointStates, MotionTimePos) == 4 &&
              offsetof(JointStates, NQ) == 8 && offsetof(JointStates, NV) == 12);

inline GraphValue::ValueView JointStatesView(JointStates& states)
{
    return GraphValue::ValueView(JointStatesValueType(), &states, nullptr);
}

// The joint states an input is bound to, or null when the in-stream holds anything else (a default value
// of another kind), so a node never reads a scalar as a record.
inline const JointStates* BindJointStatesInput(NodeProcessor& node, std::string_view memberName)
{
    const GraphValue::ValueView& view = node.Streams.InStreams.at(NodeGraph::MakeEndpointKey(memberName));
    return view.GetRawData() && view.IsObjectWithClassName("JointStates") ? reinterpret_cast<const JointStates*>(view.GetRawData())
                                                     : nullptr;
}

} // namespace Tovin::MotionGraph

namespace Tovin::MotionGraph {

using NodeGraph::BindScalarInput;
using NodeGraph::BindScalarInputOr;
using NodeGraph::PinStorage;
using NodeGraph::ReadPin;

// The base of the motion graph's value nodes (NodeGraph/ValueNodes.h): Init binds their inputs.
class ValueNode : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init(const mjModel_*, const mjData_*) final { Start(); }
    virtual void Start() = 0;
};

using MotionValueNodes = NodeGraph::ValueNodes<ValueNode>;

} // namespace Tovin::MotionGraph
