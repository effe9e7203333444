#pragma once

#include <string_view>

#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin {

class Node;
class NodeEditorModel;

// What a compile or a prototype build of one graph works with: the asset's debug name, the model, and the
// node that owns the graph (none for the root).
struct CompileContext {
    std::string_view DebugName;
    NodeEditorModel* Model = nullptr;
    Node* Owner = nullptr;
};

// The ID of a compiled graph, drawn from the asset's handle and the node that owns the graph (0 for the
// root) instead of at random, so compiling one design twice gives equal prototypes and equal packs.
UUID MakePrototypeID(AssetHandle asset, UUID owner);

// Fills a prototype from one graph of the model's asset, whose nodes were already put in execution order;
// every sub-graph gets a nested builder of its own, so the prototype nests as the design does. Nodes and
// links that cannot take part (unnumbered, unlinked, of differing pin types) are left out silently.
class PrototypeBuilder {
public:
    PrototypeBuilder(const CompileContext& context, GraphPrototype& prototype) : m_Context(context), m_Prototype(prototype) {}

    // Outputs, inputs (root only), nodes, then connections. False, after "Failed to construct ... Prototype!"
    // with the error's text on the console log, when a step raised (a value of the wrong kind, a missing
    // pin); the prototype then holds what was added so far and is to be discarded.
    bool Build();

    void BuildOutputs();
    void BuildInputs();
    void BuildNodes();
    void BuildConnections();

private:
    CompileContext m_Context;
    GraphPrototype& m_Prototype;
};

} // namespace Tovin
