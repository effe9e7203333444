#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tovin/Asset/Asset.h"
#include "Tovin/NodeGraph/GraphPrototype.h"
#include "Tovin/NodeGraph/Node.h"
#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin {

// What animation and motion graph assets share: the design document (graph 0 is the root, every other graph
// is keyed by the UUID of the node that owns it, and the three maps always hold the same keys), the graph's
// inputs, outputs and local variables, and the compiled prototype once there is one. The asset owns its
// design nodes.
class GraphAssetBase : public Asset {
public:
    std::unique_ptr<GraphPrototype> Prototype;
    PropertySet GraphInputs;
    PropertySet GraphOutputs;
    PropertySet LocalVariables;
    std::unordered_map<UUID, std::string> GraphState { { UUID(0), std::string() } };
    std::unordered_map<UUID, std::vector<Node*>> Nodes { { UUID(0), {} } };
    std::unordered_map<UUID, std::vector<Link>> Links { { UUID(0), {} } };

    GraphAssetBase() = default;
    GraphAssetBase(const GraphAssetBase&) = delete;
    GraphAssetBase& operator=(const GraphAssetBase&) = delete;
    ~GraphAssetBase() override;
};

inline GraphAssetBase::~GraphAssetBase()
{
    for (auto& [graph, nodes] : Nodes) {
        for (Node* node : nodes)
            delete node;
    }
}

} // namespace Tovin
