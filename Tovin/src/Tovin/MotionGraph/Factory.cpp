/*
 * Turns a graph prototype into live processors on a MuJoCo model. CreateInstance makes the root
 * graph and Create fills it: endpoints and local variables first, then each node with its default
 * values and nested parts, then the connections, then validation. Nested parts recurse: sub-graphs
 * and transition conditions go back through Create, and state machines may hold further state
 * machines. The same root is handed down through the levels, so nested graphs work on its model. A
 * failure travels up and fails the whole creation, but an unknown node type is only logged and
 * skipped.
 */
#include "Tovin/MotionGraph/Factory.h"

#include <algorithm>
#include <optional>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/BlendNodes.h"
#include "Tovin/MotionGraph/Nodes/BlendSpace.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"

namespace Tovin::MotionGraph {

namespace {

// These default values are caught by ID and stored in plain members instead of feeding an input
// stream.
const Identifier LerpSecondsPerUnitX("LerpSecondsPerUnitX");
const Identifier LerpSecondsPerUnitY("LerpSecondsPerUnitY");
const Identifier VertexX("X");
const Identifier VertexY("Y");

// Compared with a record's NodeTypeID, so each text must match the name the prototype's ID was
// made from.
const Identifier StateMachineType(std::string_view("State Machine"));
const Identifier StateType(std::string_view("State"));
const Identifier QuickStateType(std::string_view("Quick State"));
const Identifier TransitionType(std::string_view("Transition"));
const Identifier BlendSpaceType(std::string_view("Blend Space"));
const Identifier ConditionalBlendType(std::string_view("Conditional Blend"));
const Identifier OneShotType(std::string_view("One Shot"));

// A prototype's type IDs carry no text, so the ID is given as a number.
void ReportUnknownType(Identifier type)
{
    TV_CORE_ERROR("MotionGraph::Factory::Create - Node with type ID {} is not in the registry", type.GetHash());
}

// The blend-space lerp rates among a node's default values (any node may carry them; blend spaces keep them).
struct SpecialDefaults {
    // Both rates stay zero unless the record carries them.
    float LerpX = 0.0f;
    float LerpY = 0.0f;
};

// Default values become copies the node holds and its in-streams view; the named specials must be float32
// and are handed to special instead. The room is reserved first: a copy must not move once viewed.
template <typename Special>
void ApplyDefaults(NodeProcessor& node, const PrototypeNode& record, Special&& special)
{
    if (record.DefaultValues.empty())
        return;
    node.DefaultValues.reserve(record.DefaultValues.size());
    for (const PrototypeEndpoint& value : record.DefaultValues) {
        // True means the value has been stored elsewhere and needs no stream.
        if (special(value))
            continue;
        // Looked up before the copy is added, so an endpoint the node never registered throws here
        // first. The view then refers to an element of node.DefaultValues, so that container must
        // not reallocate while the stream is in use.
        GraphValue::ValueView& stream = node.Streams.InStreams.at(value.ID);
        stream = node.DefaultValues.emplace_back(value.DefaultValue).GetView();
    }
}

SpecialDefaults ApplyDefaults(NodeProcessor& node, const PrototypeNode& record)
{
    SpecialDefaults rates;
    // Returning false sends a value down the ordinary stream path. If a rate occurs twice, the
    // later one wins.
    ApplyDefaults(node, record, [&rates](const PrototypeEndpoint& value) {
        if (value.ID == LerpSecondsPerUnitX)
            rates.LerpX = value.DefaultValue.GetFloat32();
        else if (value.ID == LerpSecondsPerUnitY)
            rates.LerpY = value.DefaultValue.GetFloat32();
        else
            return false;
        return true;
    });
    return rates;
}

// A vertex at the record's "X" and "Y", its other default values feeding its inputs.
std::unique_ptr<BlendSpaceVertex> CreateBlendSpaceVertex(const PrototypeNode& record, uint32_t nq, uint32_t nv)
{
    auto vertex = std::make_unique<BlendSpaceVertex>(record.ID, nq, nv);
    ApplyDefaults(*vertex, record, [&vertex](const PrototypeEndpoint& value) {
        if (value.ID == VertexX)
            vertex->X = value.DefaultValue.GetFloat32();
        else if (value.ID == VertexY)
            vertex->Y = value.DefaultValue.GetFloat32();
        else
            return false;
        return true;
    });
    return vertex;
}

void ModelCounts(const MotionGraph& root, uint32_t& nq, uint32_t& nv)
{
    // A root without a model yields zero counts instead of a null access.
    nq = root.Model ? uint32_t(root.Model->nq) : 0;
    nv = root.Model ? uint32_t(root.Model->nv) : 0;
}

// A motion graph for a nested prototype, on the root's model.
Ref<MotionGraph> CreateSubGraph(const Ref<MotionGraph>& root, const GraphPrototype& prototype)
{
    return Ref<MotionGraph>::Create(prototype.ID, root->ModelHandle, root->Model, root->Data);
}

bool InstantiateSubGraph(Ref<MotionGraph> root, Ref<MotionGraph>& slot, const GraphPrototype* prototype)
{
    // A node that needs a sub-graph but has none in its record fails the creation.
    if (!prototype)
        return false;
    // The slot is set before filling, so a failed Create leaves a partly filled graph in it; the
    // false result makes the callers give up the whole tree.
    slot = CreateSubGraph(root, *prototype);
    uint32_t nq = 0, nv = 0;
    ModelCounts(*root, nq, nv);
    // Recurses with the original root, not the new sub-graph, so deeper levels still reach the top
    // graph.
    return Factory::Create(slot, root, *prototype, nq, nv);
}

bool IsStateType(Identifier type) { return type == StateMachineType || type == StateType || type == QuickStateType; }

// Declared ahead because creation is mutually recursive: a state can itself be a machine, which
// creates states in turn.
bool InstantiateStateMachine(Ref<MotionGraph> root, StateMachine& machine, const GraphPrototype* prototype);

// Null means failure. The caller filters with IsStateType, so a record of neither of the first two
// types is a Quick State.
std::unique_ptr<StateBase> CreateState(const Ref<MotionGraph>& root, const PrototypeNode& record, uint32_t nq, uint32_t nv)
{
    if (record.NodeTypeID == StateMachineType) {
        auto machine = std::make_unique<StateMachine>(record.ID, nq, nv);
        if (!InstantiateStateMachine(root, *machine, record.Subgraph.get()))
            return nullptr;
        return machine;
    }
    if (record.NodeTypeID == StateType) {
        auto state = std::make_unique<State>(record.ID, nq, nv);
        if (!InstantiateSubGraph(root, state->SubGraph, record.Subgraph.get()))
            return nullptr;
        return state;
    }
    auto state = std::make_unique<QuickState>(record.ID, nq, nv);
    // A Quick State takes no sub-graph from its record; its default values feed its inputs, and
    // the returned lerp rates are dropped.
    ApplyDefaults(*state, record);
    return state;
}

// A transition's condition graph answers through three outputs, which the machine reads every frame: a graph
// from a pack that lacks one, or gives it another type, is refused here instead of failing while it runs.
bool HasTransitionOutputs(const GraphPrototype& condition, UUID transition)
{
    struct Expected {
        const char* Name;
        // Tests the kind of value held by an output's default, which is how the output's type is
        // judged.
        bool (GraphValue::Value::*Is)() const;
        const char* Type;
    };
    static constexpr Expected expected[] = {{"Auto", &GraphValue::Value::IsBool, "bool"},
                                            {"Synchronize", &GraphValue::Value::IsBool, "bool"},
                                            {"Duration", &GraphValue::Value::IsFloat32, "float"}};
    for (const Expected& output : expected) {
        const Identifier id(output.Name);
        const auto found = std::find_if(condition.Outputs.begin(), condition.Outputs.end(),
                                        [&](const PrototypeEndpoint& endpoint) { return endpoint.ID == id; });
        // The end test comes first, as the iterator may be dereferenced only when an output was
        // found.
        if (found == condition.Outputs.end() || !(found->DefaultValue.*output.Is)()) {
            Log::Write(Log::Type::Core, LogSeverity::Error,
                       fmt::format("Motion graph transition {}: its condition graph has no {} output \"{}\"",
                                   uint64_t(transition), output.Type, output.Name));
            return false;
        }
    }
    return true;
}

// The states in prototype order, then each transition from the state the last connection into it comes
// from to the state the last connection out of it goes to. A transition that starts nowhere, or leads to
// no other state, fails the machine.
bool InstantiateStateMachine(Ref<MotionGraph> root, StateMachine& machine, const GraphPrototype* prototype)
{
    if (!prototype)
        return false;
    uint32_t nq = 0, nv = 0;
    ModelCounts(*root, nq, nv);
    // Counted up front to refuse a machine without states and to reserve the exact room.
    const size_t states = size_t(std::count_if(prototype->Nodes.begin(), prototype->Nodes.end(),
                                               [](const PrototypeNode& node) { return IsStateType(node.NodeTypeID); }));
    if (states == 0)
        return false;
    machine.States.reserve(states);
    for (const PrototypeNode& record : prototype->Nodes) {
        if (!IsStateType(record.NodeTypeID))
            continue;
        std::unique_ptr<StateBase> state = CreateState(root, record, nq, nv);
        if (!state)
            return false;
        // The state points back at the machine, which must therefore keep its address while its
        // states live.
        state->Owner = &machine;
        machine.States.push_back(std::move(state));
    }
    // Transitions need a second pass, once the states all exist, since one may name a state listed
    // after it.
    for (const PrototypeNode& record : prototype->Nodes) {
        if (record.NodeTypeID != TransitionType)
            continue;
        // Optionals keep a missing connection apart from any ID value. With connections A to T and
        // T to B, transition T gets source A and target B.
        std::optional<uint64_t> sourceID, targetID;
        for (const PrototypeConnection& connection : prototype->Connections) {
            if (uint64_t(connection.Destination.NodeID) == uint64_t(record.ID))
                sourceID = uint64_t(connection.Source.NodeID);
            if (uint64_t(connection.Source.NodeID) == uint64_t(record.ID))
                targetID = uint64_t(connection.Destination.NodeID);
        }
        StateBase* source = nullptr;
        StateBase* target = nullptr;
        for (const std::unique_ptr<StateBase>& state : machine.States) {
            if (sourceID && uint64_t(state->ID) == *sourceID)
                source = state.get();
            // A connection pair A to T and T to A leaves the target null, so the check below fails
            // the machine.
            if (targetID && uint64_t(state->ID) == *targetID && (!sourceID || *targetID != *sourceID))
                target = state.get();
        }
        if (!source || !target || !record.Subgraph)
            return false;
        // Looks at the prototype's outputs alone, so a bad condition is refused before any of its
        // graph is built.
        if (!HasTransitionOutputs(*record.Subgraph, record.ID))
            return false;
        auto transition = std::make_unique<TransitionNode>(record.ID, nq, nv);
        transition->Source = source;
        transition->Target = target;
        // The condition gets a graph of its own, filled by the same Create, so its prototype must
        // target the root's model too.
        transition->ConditionGraph = Ref<TransitionGraph>::Create(record.Subgraph->ID);
        if (!Factory::Create(transition->ConditionGraph, root, *record.Subgraph, nq, nv))
            return false;
        transition->Owner = &machine;
        // The source state takes ownership, while Source and Target only point at states held by
        // the machine. Each state's transitions keep the prototype's order.
        source->Transitions.push_back(std::move(transition));
    }
    return true;
}

// The nested parts of the node types that have them; false fails the creation.
bool CreateNested(NodeProcessor& node, const Ref<MotionGraph>& root, const PrototypeNode& record,
                  const SpecialDefaults& specials, uint32_t nq, uint32_t nv)
{
    // The casts in this function are unchecked: the registry entry for a type ID has to create the
    // class its branch casts to.
    if (record.NodeTypeID == StateMachineType)
        return InstantiateStateMachine(root, static_cast<StateMachine&>(node), record.Subgraph.get());
    if (record.NodeTypeID == BlendSpaceType) {
        auto& space = static_cast<BlendSpace&>(node);
        // The rates gathered by ApplyDefaults are used only here; for other node types they are
        // dropped.
        space.LerpSecondsPerUnitX = specials.LerpX;
        space.LerpSecondsPerUnitY = specials.LerpY;
        // A blend space needs at least one vertex.
        if (!record.Subgraph || record.Subgraph->Nodes.empty())
            return false;
        space.Vertices.reserve(record.Subgraph->Nodes.size());
        // Each nested node becomes a vertex, without a look at its type ID.
        for (const PrototypeNode& vertex : record.Subgraph->Nodes)
            space.Vertices.push_back(CreateBlendSpaceVertex(vertex, nq, nv));
        return true;
    }
    if (record.NodeTypeID == ConditionalBlendType)
        return InstantiateSubGraph(root, static_cast<ConditionalBlend&>(node).SubGraph, record.Subgraph.get());
    if (record.NodeTypeID == OneShotType)
        return InstantiateSubGraph(root, static_cast<OneShot&>(node).SubGraph, record.Subgraph.get());
    // Types without nested parts have nothing that could fail here.
    return true;
}

} // namespace

bool Factory::Contains(Identifier typeID) { return Registry.contains(typeID); }

Ref<MotionGraph> Factory::CreateInstance(const GraphPrototype& prototype, AssetHandle modelHandle,
                                         const mjModel_* model, const mjData_* data)
{
    if (!model || !data)
        return nullptr;
    Ref<MotionGraph> graph = Ref<MotionGraph>::Create(prototype.ID, modelHandle, model, data);
    // The graph is passed twice because it is its own root. On failure the local reference is
    // dropped along with what was built so far.
    if (!Create(graph, graph, prototype, uint32_t(model->nq), uint32_t(model->nv)))
        return nullptr;
    return graph;
}

bool Factory::Create(Ref<Graph> graph, Ref<MotionGraph> root, const GraphPrototype& prototype, uint32_t nq,
                     uint32_t nv)
{
    // Nested prototypes pass through this test too, so each must name the same model asset as the
    // root.
    if (uint64_t(prototype.TargetAssetHandle) != uint64_t(root->ModelHandle)) {
        Log::Write(Log::Type::Core, LogSeverity::Error, "Instantiating motion graph on a different model is not yet supported!");
        return false;
    }
    for (const PrototypeEndpoint& input : prototype.Inputs)
        graph->AddInput(input);
    graph->AddOutputs(prototype);
    graph->AddLocalVariables(prototype);

    graph->ReserveNodes(prototype.Nodes.size());
    for (const PrototypeNode& record : prototype.Nodes) {
        auto creator = Registry.find(record.NodeTypeID);
        if (creator == Registry.end()) {
            ReportUnknownType(record.NodeTypeID);
            // Leaves out this node alone; the remaining nodes and the connections are still
            // processed.
            continue;
        }
        graph->AddNode(std::unique_ptr<NodeProcessor>(creator->second(record.ID, nq, nv)));
        // Defaults go first because they yield the lerp rates CreateNested needs. Nodes.back() is
        // still this node afterwards, since nested calls fill other graphs.
        const SpecialDefaults specials = ApplyDefaults(*graph->Nodes.back(), record);
        if (!CreateNested(*graph->Nodes.back(), root, record, specials, nq, nv))
            return false;
    }

    // Connections refer to nodes by ID, so they wait until the nodes have been added. The first
    // one that cannot be made ends the creation.
    for (const PrototypeConnection& connection : prototype.Connections) {
        if (!graph->Connect(*root, connection))
            return false;
    }
    return graph->Validate();
}

namespace Factory {

namespace {
// Initialised with a constant, so it is already null before any static constructor runs. No lock
// guards it: set it before other threads create graphs.
RawCreator s_PolicyInferenceNodeCreator = nullptr;
}

NodeProcessor* CreatePolicyInferenceNode(UUID id, uint32_t nq, uint32_t nv)
{
    // Read at each call, so a creator installed later serves the nodes made after that.
    return s_PolicyInferenceNodeCreator ? s_PolicyInferenceNodeCreator(id, nq, nv) : nullptr;
}

void SetPolicyInferenceNodeCreator(RawCreator creator) { s_PolicyInferenceNodeCreator = creator; }

} // namespace Factory

} // namespace Tovin::MotionGraph
