#pragma once

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/PinTables.h"

// What the motion-graph node registry builds at start-up; read-only afterwards, any thread.
namespace Tovin::MotionGraph {

// The four catalogues, one per kind of graph being edited.
struct NodeCatalogues {
    static const Nodes::NodeCatalogue& Main();
    static const Nodes::NodeCatalogue& StateMachine();
    static const Nodes::NodeCatalogue& Transition();
    static const Nodes::NodeCatalogue& BlendSpace();
};

const Nodes::PinDefaultTable& GetPinDefaultTable();
const Nodes::PinTypeOverrideTable& GetPinTypeOverrideTable();

// A new node with the pins of the transition node type; CreateStateTransitionNode renames it.
Node* CreateTransitionNode();

} // namespace Tovin::MotionGraph
