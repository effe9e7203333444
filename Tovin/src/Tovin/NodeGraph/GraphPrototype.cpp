/*
 * Deep equality of compiled graphs: the two operators call each other through Nodes and Subgraph
 * down the tree. IDs and element order count too.
 */
#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin {

bool PrototypeNode::operator==(const PrototypeNode& other) const
{
    if (NodeTypeID != other.NodeTypeID || uint64_t(ID) != uint64_t(other.ID) || DefaultValues != other.DefaultValues)
        return false;
    // Two absent sub-graphs are equal, one absent is not; past here both can be dereferenced.
    if (!Subgraph || !other.Subgraph)
        return !Subgraph && !other.Subgraph;
    return *Subgraph == *other.Subgraph;
}

bool GraphPrototype::operator==(const GraphPrototype& other) const
{
    return DebugName == other.DebugName && uint64_t(ID) == uint64_t(other.ID) &&
           uint64_t(TargetAssetHandle) == uint64_t(other.TargetAssetHandle) && Inputs == other.Inputs &&
           Outputs == other.Outputs && LocalVariables == other.LocalVariables && Nodes == other.Nodes &&
           Connections == other.Connections;
}

} // namespace Tovin
