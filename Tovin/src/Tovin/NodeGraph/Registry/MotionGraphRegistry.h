#pragma once

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/PinTables.h"

// The motion graph's node registries and pin tables. Each is built on first use (any thread; the first may be
// the asset thread) and read-only afterwards.
namespace Tovin::MotionGraph {

// One registry per kind of graph being edited: the graph's top level and ordinary sub-graphs, the inside of a
// state machine, of a transition and of a blend space.
const Nodes::NodeCatalogue& GraphNodeRegistry();
const Nodes::NodeCatalogue& StateMachineNodeRegistry();
const Nodes::NodeCatalogue& TransitionGraphNodeRegistry();
const Nodes::NodeCatalogue& BlendSpaceNodeRegistry();

// Keyed "<description name>::<member without in_/out_>": "GetRandom<int64_t>::Seed".
const Nodes::PinTypeOverrideTable& PinTypeOverrides();
const Nodes::PinDefaultTable& PinDefaultValues();

} // namespace Tovin::MotionGraph
