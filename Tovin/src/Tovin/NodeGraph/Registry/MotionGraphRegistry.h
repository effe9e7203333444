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

// A new node with the pins of the transition node type; CreateStateTransitionNode renames it.
Node* CreateTransitionNode();

// The motion node types still made by the stand-in catalogue, per registry, and their table rows; the real
// registries and tables take them in.
namespace Interim {
    enum class Registry { Graph, StateMachine, Transition, BlendSpace };
    Nodes::NodeCatalogue MotionEntries(Registry registry);
    void AddPinRows(Nodes::PinTypeOverrideTable& overrides);
    void AddPinRows(Nodes::PinDefaultTable& defaults);
}

} // namespace Tovin::MotionGraph
