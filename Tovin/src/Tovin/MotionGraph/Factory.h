#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/NodeGraph/GraphPrototype.h"

struct mjModel_;
struct mjData_;

namespace Tovin::MotionGraph {

class Graph;
class MotionGraph;
class NodeProcessor;

namespace Factory {

    // Makes a processor for a node (its UUID) on a model of nq positions and nv velocities; the caller owns it.
    using Creator = std::function<NodeProcessor*(UUID, uint32_t, uint32_t)>;

    // Every node type a prototype may name, keyed by the Identifier of its display name. Filled during static
    // initialisation and never changed after.
    extern const std::unordered_map<Identifier, Creator>& Registry;

    bool Contains(Identifier typeID);

    // The policy inference node's creator. The node runs policies of the robotics area, which stands above
    // the motion graph and installs its creator at start-up; without one no node is made (null).
    NodeProcessor* CreatePolicyInferenceNode(UUID id, uint32_t nq, uint32_t nv);
    using RawCreator = NodeProcessor* (*)(UUID id, uint32_t nq, uint32_t nv);
    void SetPolicyInferenceNodeCreator(RawCreator creator);

    // A graph of the prototype on the model, not yet initialised; null without model or data, or when Create
    // fails. Exceptions of Create (an endpoint a processor never registered, a wrong special value) pass.
    Ref<MotionGraph> CreateInstance(const GraphPrototype& prototype, AssetHandle modelHandle, const mjModel_* model,
                                    const mjData_* data);
    // Fills graph (the root itself or a sub-graph) from the prototype; root supplies the model, the graph
    // inputs and the graph events. False on failure; what was added stays and goes with the graph.
    bool Create(Ref<Graph> graph, Ref<MotionGraph> root, const GraphPrototype& prototype, uint32_t nq, uint32_t nv);

} // namespace Factory

} // namespace Tovin::MotionGraph
