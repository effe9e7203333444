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
class QuickState;
class State;
class StateMachine;
class TransitionNode;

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

    // The parts of a state machine. A quick state takes its default values ("Animation"); a state holds the
    // nested graph of its sub-graph; a machine is populated from its sub-graph. Null on failure.
    std::unique_ptr<QuickState> CreateQuickState(const Ref<AnimationGraph>& root, const PrototypeNode& record,
                                                 uint32_t boneCount);
    std::unique_ptr<State> CreateState(const Ref<AnimationGraph>& root, const PrototypeNode& record, uint32_t boneCount);
    std::unique_ptr<StateMachine> CreateStateMachine(const Ref<AnimationGraph>& root, const PrototypeNode& record,
                                                     uint32_t boneCount);
    // A transition with its condition graph, whose outputs "Auto" (bool), "Duration" (float32) and
    // "Synchronize" (bool) are checked and bound once; null (after "Animation graph transition {} lacks the
    // output '{}' of type {}") when one is missing or mistyped, or without a sub-graph.
    std::unique_ptr<TransitionNode> CreateTransition(const Ref<AnimationGraph>& root, const PrototypeNode& record,
                                                     uint32_t boneCount);
    // Fills a machine from its sub-graph: the states of the three kinds in order (the first the entry), then
    // each transition paired with the states the sub-graph's connections name (the last match wins) and held
    // by its source. False without states, or for a transition whose source or target is not a state of
    // the machine, that leads back into its source, or that fails to build.
    bool PopulateStateMachine(Ref<AnimationGraph> root, StateMachine& machine, const GraphPrototype* subgraph);

} // namespace Factory

} // namespace Tovin::AnimationGraph
