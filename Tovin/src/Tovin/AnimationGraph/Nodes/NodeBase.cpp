/*
 * Looks up a node's in-stream by member name, which must already be registered, and leaves the
 * pose check to PoseOf.
 */
#include "Tovin/AnimationGraph/Nodes/NodeBase.h"

#include "Tovin/AnimationGraph/AnimationGraph.h"

namespace Tovin::AnimationGraph {

const Pose* BindPoseInput(NodeProcessor& node, std::string_view memberName, uint32_t boneCount)
{
    return PoseOf(node.Streams.InStreams.at(NodeGraph::MakeEndpointKey(memberName)), boneCount);
}

} // namespace Tovin::AnimationGraph
