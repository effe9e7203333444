#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin::AnimationGraph {

class AnimationGraph;
class BlendSpaceVertex;
class Graph;
class NodeProcessor;

namespace Factory {

    // Makes a processor for a node (its UUID) on a skeleton of that many bones; the caller owns it.
    using Creator = std::function<NodeProcessor*(UUID, uint32_t)>;

    // Every node type a prototype may name, keyed by the Identifier of its display name. Filled during static
    // initialisation and never changed after.
    extern const std::unordered_map<Identifier, Creator>& Registry;

    // Whether the runtime has a processor for the node type of that display name's Identifier. Any thread.
    bool Contains(Identifier typeID);

    // A graph of the prototype on the mesh, not yet initialised; null when Create fails. Exceptions of
    // Create (an endpoint a processor never registered, a reserved value or bone index of the wrong kind)
    // pass.
    Ref<AnimationGraph> CreateInstance(const GraphPrototype& prototype, AssetHandle mesh);
    // Fills graph (the root itself or a nested graph) from the prototype; root supplies the skeleton, the
    // graph inputs and the graph events. Bone references of a prototype made for another mesh are carried to
    // the root's skeleton by name. False on failure; what was added stays and goes with the graph.
    bool Create(Ref<Graph> graph, Ref<AnimationGraph> root, const GraphPrototype& prototype, uint32_t boneCount);

    // A blend-space vertex at the record's "X" and "Y" (float32, else "Value is not a float32"), its other
    // default values feeding its inputs. Null when one names an input the vertex lacks.
    std::unique_ptr<BlendSpaceVertex> CreateBlendSpaceVertex(const PrototypeNode& vertex, uint32_t boneCount);
    // The nested graph of a conditional blend or a one shot, built from the node's sub-graph on the root's mesh
    // and filled with the root; the node holds it. False without a sub-graph or when Create fails.
    bool CreateConditionalBlendGraph(Ref<AnimationGraph> root, NodeProcessor& node, const GraphPrototype* subgraph);
    bool CreateOneShotGraph(Ref<AnimationGraph> root, NodeProcessor& node, const GraphPrototype* subgraph);

} // namespace Factory

} // namespace Tovin::AnimationGraph
