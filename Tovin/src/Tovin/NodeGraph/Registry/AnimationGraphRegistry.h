#pragma once

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/PinTables.h"

// The animation graph's node registries and pin tables. Each is built on first use (any thread; the first may
// be the asset thread) and read-only afterwards.
namespace Tovin::AnimationGraph {

// One registry per kind of graph being edited: the main graph and ordinary sub-graphs, the inside of a blend
// space, of a state machine and a transition's condition graph.
const Nodes::NodeCatalogue& AnimationGraphNodeRegistry();
const Nodes::NodeCatalogue& BlendSpaceNodeRegistry();
const Nodes::NodeCatalogue& StateMachineNodeRegistry();
const Nodes::NodeCatalogue& TransitionGraphNodeRegistry();

// Keyed "<type name>::<member without in_/out_>": "AimIK::Bone".
const Nodes::PinTypeOverrideTable& PinTypeOverrideTable();
const Nodes::PinDefaultTable& PinDefaultValueTable();

// A new node with the pins of the transition node type (none); CreateStateTransitionNode renames it.
Node* CreateTransitionNode();

} // namespace Tovin::AnimationGraph
