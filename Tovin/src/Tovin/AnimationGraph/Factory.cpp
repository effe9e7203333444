/*
 * Builds the runtime graph of a prototype for a mesh, as a tree of graphs that share one root.
 * Create fills one graph and calls itself, through the nested-graph and state machine helpers, for
 * each sub-graph it meets. The root is handed down unchanged, so nested levels take their mesh,
 * skeleton and bone count from it and not from the graph that holds them. Within a graph the order
 * is fixed: endpoints and variables, then nodes with their defaults and nested parts, then
 * connections, then validation. A failure travels up as false or null and stops the build, while
 * exceptions pass through to the caller.
 */
#include "Tovin/AnimationGraph/Factory.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Nodes/BlendNodes.h"
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"
#include "Tovin/AnimationGraph/Nodes/StateMachine.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

const Identifier LerpSecondsPerUnitX("LerpSecondsPerUnitX");
const Identifier LerpSecondsPerUnitY("LerpSecondsPerUnitY");
const Identifier VertexX("X");
const Identifier VertexY("Y");
// These type IDs select the static_cast in CreateNested, so the creator registered under each must
// make exactly the class that is cast to there.
const Identifier BlendSpaceType(std::string_view("Blend Space"));
const Identifier ConditionalBlendType(std::string_view("Conditional Blend"));
const Identifier OneShotType(std::string_view("One Shot"));
const Identifier StateMachineType(std::string_view("State Machine"));
const Identifier StateType(std::string_view("State"));
const Identifier QuickStateType(std::string_view("Quick State"));
const Identifier TransitionType(std::string_view("Transition"));

// What a bone reference is checked and carried by: the bone count of the root's skeleton and, for a
// prototype made for another mesh, the map from its bones to the root's.
struct BoneRule {
    // The highest one-based bone index that ResolveBone lets through.
    uint32_t BoneCount = 0;
    // Null means the indices already belong to the root's skeleton. Otherwise entry i holds the
    // zero-based root bone for authored bone i, or NullIndex where there is no counterpart.
    std::shared_ptr<const BoneMap> Map;
};

// The map of a prototype authored on another mesh; false when that mesh or either skeleton is missing.
bool FindBoneMap(const GraphPrototype& prototype, const AnimationGraph& root, BoneRule& rule)
{
    // On the same mesh Map stays null, so ResolveBone only checks the range.
    if (uint64_t(prototype.TargetAssetHandle) == uint64_t(root.MeshHandle))
        return true;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(prototype.TargetAssetHandle);
    // The type is checked before the cast to Mesh below.
    if (!asset || asset->GetAssetType() != AssetType::Mesh)
        return false;
    const Skeleton* authored = asset.As<Mesh>()->GetSkeleton();
    if (!authored || !root.GetSkeleton())
        return false;
    rule.Map = Retargeting::GetBoneMap(authored, root.GetSkeleton());
    // A null map must fail here, since ResolveBone would read it as "same mesh" and keep indices
    // of the wrong skeleton.
    return rule.Map != nullptr;
}

// A "Bone" value's "Index" (0 none, n bone n - 1) carried through the map, then checked against the bone
// count so that no pose node reads past its slots. Other values pass. "Value is not an int32" for a
// mistyped index.
bool ResolveBone(GraphValue::Value& value, const BoneRule& rule)
{
    if (!value.GetView().IsObjectWithClassName("Bone"))
        return true;
    GraphValue::ValueView index = value.GetView()["Index"];
    int32_t n = index.GetInt32();
    // Zero means no bone and skips the map; a negative index skips it too and fails the range
    // check below. With n = 5 the entry read is 4, and if that holds 7 the stored index becomes 8.
    if (rule.Map && n > 0) {
        if (size_t(n - 1) >= rule.Map->size() || (*rule.Map)[size_t(n - 1)] == Skeleton::NullIndex)
            return false;
        n = int32_t((*rule.Map)[size_t(n - 1)] + 1);
        // Written through the view into the value itself, so callers must pass the value the graph
        // or node keeps and not a temporary copy.
        index.Set(n);
    }
    // With 60 bones, 0 to 60 pass and 61 fails. Mapped and unmapped indices both go through this
    // check.
    return n >= 0 && uint32_t(n) <= rule.BoneCount;
}

bool AddInputs(Graph& graph, const GraphPrototype& prototype, const BoneRule& rule)
{
    for (const PrototypeEndpoint& input : prototype.Inputs) {
        // The index is rewritten in the graph's own input, as the prototype is const and may serve
        // other meshes.
        if (!ResolveBone(graph.AddInput(input).Value, rule))
            return false;
    }
    return true;
}

// The blend-space smoothing times among a node's default values (any node may carry them; only blend
// spaces keep them).
struct SpecialDefaults {
    // Both times stay zero when the record names neither.
    float LerpX = 0.0f;
    float LerpY = 0.0f;
};

// Default values become copies the node holds and its in-streams view, bone references resolved; the
// smoothing times must be float32 ("Value is not a float32") and are kept aside. The room is reserved
// first: a copy must not move once viewed. An in-stream the node never registered raises std::out_of_range.
bool ApplyDefaults(NodeProcessor& node, const PrototypeNode& record, const BoneRule& rule, SpecialDefaults& specials)
{
    // An upper bound, because the smoothing times take no slot.
    node.DefaultValues.reserve(record.DefaultValues.size());
    for (const PrototypeEndpoint& value : record.DefaultValues) {
        // Handled before the stream lookup, as at() would throw on a node that has no stream of
        // this name.
        if (value.ID == LerpSecondsPerUnitX) {
            specials.LerpX = value.DefaultValue.GetFloat32();
            continue;
        }
        if (value.ID == LerpSecondsPerUnitY) {
            specials.LerpY = value.DefaultValue.GetFloat32();
            continue;
        }
        GraphValue::ValueView& stream = node.Streams.InStreams.at(value.ID);
        GraphValue::Value& copy = node.DefaultValues.emplace_back(value.DefaultValue);
        // The bone is resolved before the stream is pointed at the copy, so the node sees only a
        // carried and checked index.
        if (!ResolveBone(copy, rule))
            return false;
        stream = copy.GetView();
    }
    return true;
}

// A nested graph for the sub-graph on the root's mesh, held in slot, filled with the root.
bool CreateNestedGraph(const Ref<AnimationGraph>& root, Ref<AnimationGraph>& slot, const GraphPrototype* subgraph)
{
    if (!subgraph)
        return false;
    // The slot is set before the graph is filled, so the node owns a partly built graph and
    // releases it when the build fails.
    slot = Ref<AnimationGraph>::Create(subgraph->ID, root->MeshHandle);
    // The root is passed on rather than the new graph. Create then works out a bone map for this
    // sub-graph from its own target mesh.
    return Factory::Create(slot, root, *subgraph, root->GetBoneCount());
}

// The parts of the node types that have them; false fails the creation.
bool CreateNested(NodeProcessor& node, const Ref<AnimationGraph>& root, const PrototypeNode& record,
                  const SpecialDefaults& specials, uint32_t boneCount)
{
    if (record.NodeTypeID == BlendSpaceType) {
        auto& space = static_cast<BlendSpace&>(node);
        space.LerpSecondsPerUnitX = specials.LerpX;
        space.LerpSecondsPerUnitY = specials.LerpY;
        // A blend space needs at least one vertex, so a missing or empty sub-graph fails it.
        if (!record.Subgraph || record.Subgraph->Nodes.empty())
            return false;
        space.Vertices.reserve(record.Subgraph->Nodes.size());
        for (const PrototypeNode& vertex : record.Subgraph->Nodes) {
            std::unique_ptr<BlendSpaceVertex> made = Factory::CreateBlendSpaceVertex(vertex, boneCount);
            if (!made)
                return false;
            space.Vertices.push_back(std::move(made));
        }
        return true;
    }
    // The machine is already in the graph at this point, so it is populated in place instead of
    // through CreateStateMachine.
    if (record.NodeTypeID == StateMachineType)
        return Factory::PopulateStateMachine(root, static_cast<StateMachine&>(node), record.Subgraph.get());
    if (record.NodeTypeID == ConditionalBlendType)
        return Factory::CreateConditionalBlendGraph(root, node, record.Subgraph.get());
    if (record.NodeTypeID == OneShotType)
        return Factory::CreateOneShotGraph(root, node, record.Subgraph.get());
    // Other node types have no nested parts to build.
    return true;
}

// Must agree with the branches in PopulateStateMachine: the count made with this test decides
// whether a machine has states and how much room they get.
bool IsStateType(Identifier type) { return type == StateMachineType || type == StateType || type == QuickStateType; }

// A prototype's type IDs carry no text, so the ID is given as a number.
void ReportUnknownType(Identifier type)
{
    TV_CORE_ERROR("AnimationGraph::Factory::Create - Node with type ID {} is not in the registry", type.GetHash());
}

} // namespace

bool Factory::Contains(Identifier typeID) { return Registry.contains(typeID); }

// The new graph is passed as its own root, and the bone count comes from its mesh. On failure the
// local reference is dropped with whatever was added.
Ref<AnimationGraph> Factory::CreateInstance(const GraphPrototype& prototype, AssetHandle mesh)
{
    Ref<AnimationGraph> graph = Ref<AnimationGraph>::Create(prototype.ID, mesh);
    if (!Create(graph, graph, prototype, graph->GetBoneCount()))
        return nullptr;
    return graph;
}

// Fills a graph in the order its parts depend on each other. It runs once for the root and once
// for each nested or condition graph, every time with a fresh bone rule, because a sub-graph
// carries its own target mesh.
bool Factory::Create(Ref<Graph> graph, Ref<AnimationGraph> root, const GraphPrototype& prototype, uint32_t boneCount)
{
    BoneRule rule{boneCount, nullptr};
    if (!FindBoneMap(prototype, *root, rule))
        return false;
    if (!AddInputs(*graph, prototype, rule))
        return false;
    graph->AddOutputs(prototype);
    graph->AddLocalVariables(prototype);

    graph->ReserveNodes(prototype.Nodes.size());
    for (const PrototypeNode& record : prototype.Nodes) {
        auto creator = Registry.find(record.NodeTypeID);
        if (creator == Registry.end()) {
            ReportUnknownType(record.NodeTypeID);
            // An unknown type is logged and skipped, not treated as a failure by itself. Connect
            // and Validate below then decide whether the graph can do without it.
            continue;
        }
        // The creator returns a raw pointer that the caller owns, so it is wrapped at once. The
        // steps below rely on AddNode placing the node at the back of Nodes.
        graph->AddNode(std::unique_ptr<NodeProcessor>(creator->second(record.ID, boneCount)));
        SpecialDefaults specials;
        // Defaults come before the nested parts, because a blend space takes its smoothing times
        // from specials.
        if (!ApplyDefaults(*graph->Nodes.back(), record, rule, specials))
            return false;
        if (!CreateNested(*graph->Nodes.back(), root, record, specials, boneCount))
            return false;
    }

    // Connections wait until every node has been added, so they may name nodes in any order.
    for (const PrototypeConnection& connection : prototype.Connections) {
        if (!graph->Connect(*root, connection))
            return false;
    }
    // Checked last, when nodes and connections are all in place.
    return graph->Validate();
}

// Sorts the record's values into the vertex position and its input streams. An unknown input gives
// null here, where ApplyDefaults would throw.
std::unique_ptr<BlendSpaceVertex> Factory::CreateBlendSpaceVertex(const PrototypeNode& record, uint32_t boneCount)
{
    auto vertex = std::make_unique<BlendSpaceVertex>(record.ID, boneCount);
    // Reserved up front because the streams view these copies, which growth of the vector would
    // move.
    vertex->DefaultValues.reserve(record.DefaultValues.size());
    for (const PrototypeEndpoint& value : record.DefaultValues) {
        if (value.ID == VertexX) {
            vertex->X = value.DefaultValue.GetFloat32();
        } else if (value.ID == VertexY) {
            vertex->Y = value.DefaultValue.GetFloat32();
        } else {
            GraphValue::ValueView* stream = vertex->FindInStream(value.ID);
            if (!stream)
                return nullptr;
            *stream = vertex->DefaultValues.emplace_back(value.DefaultValue).GetView();
        }
    }
    return vertex;
}

// The cast is unchecked, so the node must be a ConditionalBlend; CreateNested makes sure of it by
// the type ID.
bool Factory::CreateConditionalBlendGraph(Ref<AnimationGraph> root, NodeProcessor& node, const GraphPrototype* subgraph)
{
    return CreateNestedGraph(root, static_cast<ConditionalBlend&>(node).Graph, subgraph);
}

// As above, but the node must be a OneShot.
bool Factory::CreateOneShotGraph(Ref<AnimationGraph> root, NodeProcessor& node, const GraphPrototype* subgraph)
{
    return CreateNestedGraph(root, static_cast<OneShot&>(node).Graph, subgraph);
}

// Reuses ApplyDefaults for the clip input. Any smoothing times among the values are read and then
// dropped.
std::unique_ptr<QuickState> Factory::CreateQuickState(const Ref<AnimationGraph>& root, const PrototypeNode& record,
                                                     uint32_t boneCount)
{
    auto state = std::make_unique<QuickState>(record.ID, boneCount);
    SpecialDefaults specials;
    const BoneRule rule{boneCount, nullptr}; // its one input is a clip
    if (!ApplyDefaults(*state, record, rule, specials))
        return nullptr;
    return state;
}

// The state's content is a full nested graph, so states may hold further machines to any depth.
std::unique_ptr<State> Factory::CreateState(const Ref<AnimationGraph>& root, const PrototypeNode& record, uint32_t boneCount)
{
    auto state = std::make_unique<State>(record.ID, boneCount);
    if (!CreateNestedGraph(root, state->SubGraph, record.Subgraph.get()))
        return nullptr;
    return state;
}

// Makes a machine that is itself a state of another machine. It and PopulateStateMachine call each
// other, one level for each nested sub-graph.
std::unique_ptr<StateMachine> Factory::CreateStateMachine(const Ref<AnimationGraph>& root, const PrototypeNode& record,
                                                         uint32_t boneCount)
{
    auto machine = std::make_unique<StateMachine>(record.ID, boneCount);
    if (!PopulateStateMachine(root, *machine, record.Subgraph.get()))
        return nullptr;
    return machine;
}

std::unique_ptr<TransitionNode> Factory::CreateTransition(const Ref<AnimationGraph>& root, const PrototypeNode& record,
                                                          uint32_t boneCount)
{
    if (!record.Subgraph)
        return nullptr;
    auto transition = std::make_unique<TransitionNode>(record.ID, boneCount);
    // A TransitionGraph is needed here, so this calls Create directly rather than
    // CreateNestedGraph, which makes an AnimationGraph.
    transition->ConditionGraph = Ref<TransitionGraph>::Create(record.Subgraph->ID);
    if (!Create(transition->ConditionGraph, root, *record.Subgraph, boneCount))
        return nullptr;
    // Pairs an output name with the view's type test, so one loop can check all of them.
    struct Expected {
        const char* Name;
        bool (GraphValue::ValueView::*Is)() const;
        const char* Type;
    };
    static constexpr Expected expected[] = {{"Auto", &GraphValue::ValueView::IsBool, "bool"},
                                            {"Duration", &GraphValue::ValueView::IsFloat32, "float32"},
                                            {"Synchronize", &GraphValue::ValueView::IsBool, "bool"}};
    // What the graph puts out arrives as in-streams of its output endpoint, so the names are
    // looked up there.
    const auto& outputs = transition->ConditionGraph->OutputEndpoint.Streams.InStreams;
    for (const Expected& output : expected) {
        auto found = outputs.find(Identifier(output.Name));
        // The type test runs only when the name was found. A "Duration" held as int32 fails
        // IsFloat32 and ends the transition.
        if (found == outputs.end() || !(found->second.*output.Is)()) {
            TV_CORE_ERROR("Animation graph transition {} lacks the output '{}' of type {}", uint64_t(record.ID),
                          output.Name, output.Type);
            return nullptr;
        }
    }
    // Binding follows the checks, so each output is known to exist with its type by then.
    if (!transition->ConditionGraph->BindOutputs())
        return nullptr;
    return transition;
}

// The states in prototype order, then each transition from the state the last connection into it comes
// from to the state the last connection out of it goes to. A transition that starts nowhere, leads to no
// other state or has no condition graph fails the machine.
bool Factory::PopulateStateMachine(Ref<AnimationGraph> root, StateMachine& machine, const GraphPrototype* subgraph)
{
    if (!subgraph)
        return false;
    const uint32_t boneCount = root->GetBoneCount();
    const size_t states = size_t(std::count_if(subgraph->Nodes.begin(), subgraph->Nodes.end(),
                                               [](const PrototypeNode& node) { return IsStateType(node.NodeTypeID); }));
    // A sub-graph with only transitions, or with nothing, cannot make a machine.
    if (states == 0)
        return false;
    machine.States.reserve(states);
    // First pass: all states are made before any transition, so a transition may precede its
    // states in the prototype.
    for (const PrototypeNode& record : subgraph->Nodes) {
        std::unique_ptr<StateBase> state;
        if (record.NodeTypeID == StateMachineType)
            state = CreateStateMachine(root, record, boneCount);
        else if (record.NodeTypeID == StateType)
            state = CreateState(root, record, boneCount);
        else if (record.NodeTypeID == QuickStateType)
            state = CreateQuickState(root, record, boneCount);
        else
            continue;
        if (!state)
            return false;
        // Stored as a plain pointer, so the machine must stay at this address while its states
        // live.
        state->Owner = &machine;
        machine.States.push_back(std::move(state));
    }
    // Second pass. With connections 10 to 20 and 20 to 30, transition 20 gets source ID 10 and
    // target ID 30.
    for (const PrototypeNode& record : subgraph->Nodes) {
        if (record.NodeTypeID != TransitionType)
            continue;
        // Optional, so that "no connection found" stays distinct from every ID value, zero
        // included.
        std::optional<uint64_t> sourceID, targetID;
        for (const PrototypeConnection& connection : subgraph->Connections) {
            if (uint64_t(connection.Destination.NodeID) == uint64_t(record.ID))
                sourceID = uint64_t(connection.Source.NodeID);
            if (uint64_t(connection.Source.NodeID) == uint64_t(record.ID))
                targetID = uint64_t(connection.Destination.NodeID);
        }
        StateBase* source = nullptr;
        StateBase* target = nullptr;
        // Only states of this machine are searched, so an ID that belongs to another kind of node
        // leaves its pointer null.
        for (const std::unique_ptr<StateBase>& state : machine.States) {
            if (sourceID && uint64_t(state->ID) == *sourceID)
                source = state.get();
            // A target equal to the source is not accepted, so a self-transition fails at the
            // check below.
            if (targetID && uint64_t(state->ID) == *targetID && (!sourceID || *targetID != *sourceID))
                target = state.get();
        }
        if (!source || !target)
            return false;
        // Built only once both ends are known, which spares the condition graph for a transition
        // that cannot be placed.
        std::unique_ptr<TransitionNode> transition = CreateTransition(root, record, boneCount);
        if (!transition)
            return false;
        // These pointers do not own the states. They stay good because States holds each state by
        // unique_ptr.
        transition->Source = source;
        transition->Target = target;
        transition->Owner = &machine;
        // The source owns the transition, and its list follows prototype order.
        source->Transitions.push_back(std::move(transition));
    }
    return true;
}

} // namespace Tovin::AnimationGraph
