/*
 * Checks a design graph held by an editor model and, when no error is found, builds its prototype.
 * CompileAsset orders the nodes, then Compile calls ValidateGraph, which opens one graph after
 * another and hands its nodes to ValidateNode. NodeError and CheckSubGraph call each other to
 * descend into nested graphs. The model's current graph is shared state that these steps switch,
 * so a node's own graph must be current before the node is checked.
 */
#include "Tovin/Editor/NodeGraphEditor/GraphCompiler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Triangulation.h"
#include "Tovin/Project/Project.h"

namespace Tovin::GraphCompiler {

namespace {
    // Compared with what GetType and GetNodeKind return, so these numbers must stay in step with
    // the pins and nodes.
    constexpr int FlowPin = 0, AssetPin = 5, JointStatesPin = 8, ReferencePin = 9;
    constexpr int32_t StateMachineKind = 1, StateKind = 2, TransitionKind = 4, BlendSpaceKind = 5;

    // The reference points into the node, so it must not outlive the node or a change to its
    // texts.
    const std::string& Label(const Node& node) { return node.Description.empty() ? node.Name : node.Description; }

    // Makes a node's sub-graph current without touching the path, and the previous graph current again after.
    class CurrentGraphScope {
    public:
        // The previous graph is read in the initializer list, before the body switches to the new
        // one.
        CurrentGraphScope(NodeEditorModel& model, UUID graph) : m_Model(model), m_Previous(model.GetCurrentGraphID())
        {
            model.SetCurrentGraphID(graph);
        }
        ~CurrentGraphScope() { m_Model.SetCurrentGraphID(m_Previous); }
        // A copy would restore the previous graph a second time, perhaps after another switch.
        CurrentGraphScope(const CurrentGraphScope&) = delete;
        CurrentGraphScope& operator=(const CurrentGraphScope&) = delete;

    private:
        NodeEditorModel& m_Model;
        UUID m_Previous;
    };

    // A sub-graph has the ID of the node that owns it, so a graph ID is looked up as a node ID.
    // Graph 0 has no owner, and null opens the root.
    Node* OpenOwner(NodeEditorModel& model, UUID graph)
    {
        Node* owner = graph == UUID(0) ? nullptr : model.FindNodeInAnyGraph(graph);
        model.OpenSubGraph(owner);
        return owner;
    }

    // The handle a pin value names: an asset object of the kind's class, a "UUID" reference (what an unset asset
    // pin of a registry node holds) or a bare int64 handle; 0 for anything else.
    AssetHandle AssetHandleOf(const GraphValue::ValueView& value, std::string_view assetClass)
    {
        if (value.IsInt64())
            return AssetHandle(uint64_t(value.GetInt64()));
        // An object of the asset class is read whatever its shape, so a malformed one raises the
        // value kit's error; a "UUID" object without "Data" gives 0 instead.
        if (value.IsObjectWithClassName(assetClass) || (value.IsObjectWithClassName("UUID") && value.HasObjectMember("Data")))
            return GraphAssetFileRoad::ReadAssetHandle(value);
        return AssetHandle(0);
    }

    // A pin that stores one value is checked by its handle. Any other storage must hold an array
    // in which each element is an object of the class with a valid handle, so a bare int64 fails
    // there; an empty array passes.
    bool IsAssetPinValid(const Pin& pin, std::string_view assetClass)
    {
        if (pin.Storage == EPinStorage::Value)
            return AssetManager::IsAssetHandleValid(AssetHandleOf(pin.Value, assetClass));
        if (!pin.Value.IsArray())
            return false;
        for (uint32_t i = 0; i < pin.Value.Size(); i++) {
            const GraphValue::ValueView element = pin.Value[i];
            if (!element.IsObjectWithClassName(assetClass) || !AssetManager::IsAssetHandleValid(AssetHandleOf(element, assetClass)))
                return false;
        }
        return true;
    }

    std::string SubGraphError(const NodeEditorModel& model, const Node& node)
    {
        const std::string& label = Label(node);
        const GraphAssetBase& asset = model.GetGraphAsset();
        auto graph = asset.Nodes.find(node.ID);
        // A state's graph needs two nodes and other graphs one, so a state holding a single node
        // still counts as undefined.
        const size_t needed = node.GetNodeKind() == StateKind ? 2 : 1;
        if (graph == asset.Nodes.end() || graph->second.size() < needed)
            return fmt::format("Node '{}': sub-graph has not been defined", label);
        return {};
    }

    std::string NodeError(NodeEditorModel& model, const Node* node, std::vector<UUID>& path);

    // `path`: the graphs being checked, outermost first. A sub-graph among them (node IDs repeated across
    // graphs, or a node numbered 0) would be checked without end.
    std::string CheckSubGraph(NodeEditorModel& model, const Node& node, std::vector<UUID>& path)
    {
        // Must come before the scope below, so that only a graph present in the asset is made
        // current.
        if (std::string error = SubGraphError(model, node); !error.empty())
            return error;
        const std::string& label = Label(node);
        // With the path [0, 7], a node numbered 7 inside graph 7 stops here instead of opening
        // graph 7 again.
        if (std::find(path.begin(), path.end(), node.ID) != path.end())
            return fmt::format("Node '{}': sub-graph contains itself", label);
        // Restores the graph on each way out, including when a malformed pin value raises. The
        // path is not popped in that case, but it belongs to GetNodeError and ends with that call.
        CurrentGraphScope scope(model, node.ID);
        path.push_back(node.ID);
        for (const Node* inner : model.GetNodes()) {
            if (!NodeError(model, inner, path).empty()) {
                path.pop_back();
                // The inner text is dropped here; ValidateGraph reports it when it visits the
                // inner node's own graph.
                return fmt::format("Node '{}': error", label);
            }
        }
        path.pop_back();
        const int32_t kind = node.GetNodeKind();
        if (kind != StateKind && kind != TransitionKind)
            return {};
        const Node* output = model.FindNodeByName("Output");
        if (!output)
            return fmt::format("Node '{}': sub-graph has no 'Output' node", label);
        if (kind == TransitionKind) {
            // A transition can occur when input 0 is linked or holds true, or when input 1 is
            // linked. Input 0 at false with neither linked gives the error. The index test lets an
            // output node with fewer inputs through without reading past the end.
            const auto linked = [&](size_t index) { return index < output->Inputs.size() && model.IsPinLinked(output->Inputs[index]->ID); };
            const bool autoOn = !output->Inputs.empty() && output->Inputs[0]->Value.IsBool() && output->Inputs[0]->Value.GetBool();
            if (!linked(0) && !autoOn && !linked(1))
                return "Node 'Transition': transition will never occur.";
        }
        return {};
    }

    // Vertices are the distinct node offsets. Repeats are left out of the list, so triangulation
    // gets unique points and several duplicates give one error.
    void CheckBlendSpace(NodeEditorModel& model, const std::vector<Node*>& nodes, const std::string& owner, GraphValidationResult& result)
    {
        const GraphKindTexts& texts = model.GetTexts();
        std::vector<glm::vec2> vertices;
        bool duplicates = false;
        for (const Node* node : nodes) {
            const auto* graphNode = dynamic_cast<const Nodes::GraphNode*>(node);
            // A node that is not a GraphNode counts as a vertex at (0, 0), so two of them are
            // duplicates.
            const glm::vec2 offset = graphNode ? graphNode->Offset : glm::vec2(0.0f);
            if (std::find(vertices.begin(), vertices.end(), offset) != vertices.end())
                duplicates = true;
            else
                vertices.push_back(offset);
        }
        if (duplicates)
            result.Errors.push_back(fmt::format("{}{}' has duplicate vertices!", texts.BlendSpaceVertices, owner));
        for (const Triangulation::Triangle& t : Triangulation::Triangulate(vertices)) {
            const glm::vec2 p0 = vertices[t[0]], p1 = vertices[t[1]], p2 = vertices[t[2]];
            const float area = std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
            const float longest = std::max({ glm::distance(p0, p1), glm::distance(p1, p2), glm::distance(p2, p0) });
            // 2 * area / longest is the height over the longest side, which catches slivers. For
            // (0,0), (1,0), (0.5,0.005) the area 0.0025 and length 1 pass, but the height 0.005 is
            // below 0.01. The length is tested first, so the division never sees zero.
            if (area < 0.001f || longest < 0.01f || 2.0f * area / longest < 0.01f) {
                result.Warnings.push_back(fmt::format("{}{}' has degenerate triangles!", texts.BlendSpaceVertices, owner));
                // One warning per blend space is enough, however many triangles are degenerate.
                break;
            }
        }
    }
}

std::string JoinStrings(const std::vector<std::string>& strings, std::string_view separator)
{
    // Needed because strings[0] is read below.
    if (strings.empty())
        return {};
    // Counts one separator more than is used, which only makes the reservation slightly larger.
    size_t size = 0;
    for (const std::string& s : strings)
        size += s.size() + separator.size();
    std::string result;
    result.reserve(size);
    result = strings[0];
    for (size_t i = 1; i < strings.size(); i++) {
        result += separator;
        result += strings[i];
    }
    return result;
}

std::string GetNodeError(NodeEditorModel& model, const Node* node)
{
    // Starting with the current graph makes a sub-graph that leads back to it count as containing
    // itself.
    std::vector<UUID> path { model.GetCurrentGraphID() };
    return NodeError(model, node, path);
}

namespace {

std::string NodeError(NodeEditorModel& model, const Node* node, std::vector<UUID>& path)
{
    if (!node)
        return "node is null";
    // The sub-graph goes first, so an error inside it hides problems with this node's own pins.
    if (node->Type == NodeType::Subroutine)
        if (std::string error = CheckSubGraph(model, *node, path); !error.empty())
            return error;
    const GraphKindTexts& texts = model.GetTexts();
    const std::string& label = Label(*node);
    for (const Pin* pin : node->Inputs) {
        switch (pin->GetType()) {
        case AssetPin:
            // A link makes up for an invalid asset, but the value is read first, so a malformed
            // one raises even on a linked pin.
            if (!IsAssetPinValid(*pin, texts.AssetClass) && !model.FindNodeLinkedToPin(pin->ID))
                return fmt::format("Node '{}': input '{}' asset is not valid", label, pin->Name);
            break;
        case JointStatesPin:
            if (!model.FindNodeLinkedToPin(pin->ID))
                return fmt::format("Node '{}': input '{}' is not connected", label, pin->Name);
            break;
        case ReferencePin: {
            // Raises when the value has no string under "Value"; ValidateNode turns that into an
            // error of the node.
            const std::string name(pin->Value["Value"].GetString());
            if (model.ResolveReferenceIndex(name) == -1)
                return fmt::format(fmt::runtime(texts.ReferenceNotFound), label, pin->Name, name);
            break;
        }
        default: break;
        }
    }
    for (const Pin* pin : node->Outputs) {
        // An unlinked output is fine. One link per pin is looked at here, while ValidateGraph goes
        // through the whole link lists.
        const Link* link = model.FindLinkByPin(pin->ID);
        if (!link)
            continue;
        const Pin* end = model.FindPin(link->EndPinID);
        if (!end)
            return fmt::format("Node '{}': output '{}' is connected to a pin that does not exist", label, pin->Name);
        if (end->GetType() != pin->GetType())
            return fmt::format("Node '{}': output '{}' is connected to a pin of different type", label, pin->Name);
    }
    return {};
}

} // namespace

// Adds to the shared error list and carries on after each problem, so one node can give several
// messages.
void ValidateNode(ValidationContext& context, const Node* node)
{
    if (node->Type == NodeType::Comment)
        return;
    NodeEditorModel& model = context.Model;
    const GraphKindTexts& texts = model.GetTexts();
    // These nodes are accepted without an entry in the model's node catalogue.
    const bool special = node->Name == "Output" || node->Name == "Input Action" || node->Name == "Event" || model.IsValidPropertyNode(node);
    if (!special && !model.ContainsNodeType(Identifier(node->Name)))
        context.Errors.push_back(fmt::format("{}{}'", texts.UnknownNodeType, node->Name));
    // An input without a value needs a link to supply one; flow pins are exempt.
    for (const Pin* pin : node->Inputs)
        if (pin->Value.IsVoid() && !model.IsPinLinked(pin->ID) && pin->GetType() != FlowPin)
            context.Errors.push_back(fmt::format("Invalid linkage: node '{}', pin '{}'", node->Name, pin->Name));
    std::string error;
    try {
        error = GetNodeError(model, node);
    } catch (const GraphValue::Error& e) {
        // A pin value of the wrong shape is this node's problem, not the compile's end.
        error = e.what();
    }
    if (!error.empty())
        context.Errors.push_back(fmt::format("Node '{}': {}", node->Name, error));
}

// Goes through the node lists, then the link lists, and gathers problems instead of stopping at
// the first. It leaves the last graph it opened current, so a caller that needs the earlier one
// must restore it, as CompileAsset does.
GraphValidationResult ValidateGraph(NodeEditorModel& model)
{
    GraphValidationResult result;
    const GraphKindTexts& texts = model.GetTexts();
    if (model.GetTargetAssetHandle() == AssetHandle(0))
        result.Errors.emplace_back(texts.MissingTarget);
    ValidationContext context { model, result.Errors };
    GraphAssetBase& asset = model.GetGraphAsset();
    // The IDs are copied so that the loops do not iterate the asset's tables while the model opens
    // graphs.
    std::vector<UUID> graphs, linkGraphs;
    for (const auto& [id, nodes] : asset.Nodes)
        graphs.push_back(id);
    for (const auto& [id, links] : asset.Links)
        linkGraphs.push_back(id);

    for (UUID id : graphs) {
        // Opened before its nodes are checked, because ValidateNode looks up pins and links
        // through the model.
        const Node* owner = OpenOwner(model, id);
        const std::string ownerName = owner ? owner->Description : std::string();
        const std::vector<Node*> nodes = asset.Nodes.at(id);
        bool outputSeen = false;
        for (const Node* node : nodes) {
            ValidateNode(context, node);
            // A graph output's node is named "Output" too; only the graph's own result node is counted.
            if (node->Name != "Output" || node->Category == "Output")
                continue;
            // Each one after the first adds an error, so three output nodes give two.
            if (outputSeen)
                result.Errors.push_back(owner ? fmt::format("{}{}' must have only one 'Output' node", texts.SubgraphFor, ownerName)
                                              : std::string(texts.OnlyOneOutput));
            outputSeen = true;
        }
        const int32_t kind = owner ? owner->GetNodeKind() : 0;
        // These graphs hold states or vertices, so they need at least one node but no 'Output'
        // node.
        if (kind == StateMachineKind || kind == BlendSpaceKind) {
            if (nodes.empty())
                result.Errors.push_back(kind == StateMachineKind ? fmt::format("{}{}' must have at least one state", texts.StateMachineOwner, ownerName)
                                                                 : fmt::format("{}{}' must have at least one vertex", texts.BlendSpaceOwner, ownerName));
            if (kind == BlendSpaceKind)
                CheckBlendSpace(model, nodes, ownerName, result);
        } else if (!outputSeen) {
            result.Errors.push_back(owner ? fmt::format("{}{}' must have an 'Output' node", texts.SubgraphFor, ownerName)
                                          : std::string(texts.NeedsOutput));
        }
    }
    for (UUID id : linkGraphs) {
        const Node* owner = id == UUID(0) ? nullptr : model.FindNodeInAnyGraph(id);
        // A link list without its graph is checked against the root, as opening its owner would leave none.
        model.OpenSubGraph(owner && asset.Nodes.contains(id) ? const_cast<Node*>(owner) : nullptr);
        for (const Link& link : asset.Links.at(id)) {
            const Pin* start = model.FindPin(link.StartPinID);
            const Pin* end = model.FindPin(link.EndPinID);
            // A missing end is tested before the types are read, as either pointer may be null.
            if (!start || !end || start->GetType() != end->GetType())
                result.Errors.emplace_back("Invalid linkage");
        }
    }
    return result;
}

// The model must not be null, as it is used unchecked. Warnings are logged even when errors then
// end the compile.
std::unique_ptr<GraphPrototype> Compile(const CompileContext& context)
{
    NodeEditorModel& model = *context.Model;
    const GraphKindTexts& texts = model.GetTexts();
    GraphValidationResult result = ValidateGraph(model);
    for (const std::string& warning : result.Warnings)
        TV_CONSOLE_LOG_WARN("{}", warning);
    if (!result.Errors.empty()) {
        // Becomes the first line of the joined message, so two errors print as three lines.
        result.Errors.insert(result.Errors.begin(), "Graph is invalid.");
        TV_CONSOLE_LOG_ERROR("{}{}", texts.ErrorPrefix, JoinStrings(result.Errors, "\n"));
        return nullptr;
    }
    auto prototype = std::make_unique<GraphPrototype>(model.GetTargetAssetHandle());
    prototype->DebugName = std::string(context.DebugName);
    // Without an owner, as when CompileAsset calls, the ID is made from the asset handle and 0.
    prototype->ID = MakePrototypeID(model.GetGraphAsset().Handle, context.Owner ? context.Owner->ID : UUID(0));
    // The builder fills the prototype in place; if it fails, the unique_ptr frees the unfinished
    // one.
    if (!PrototypeBuilder(context, *prototype).Build())
        return nullptr;
    return prototype;
}

bool CompileAsset(NodeEditorModel& model, GraphAssetBase& asset)
{
    // Restores the shown graph on each return below, since validation opens others.
    NodeEditorModel::GraphPathScope scope(model);
    if (!model.UpdateExecutionOrder())
        return false;
    std::string debugName;
    // The name stays empty for an asset without a handle or a manager that is not the editor's.
    if (asset.Handle != AssetHandle(0))
        if (auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw()))
            debugName = editor->GetMetadata(asset.Handle).FilePath.stem().string();
    std::unique_ptr<GraphPrototype> prototype = Compile({ debugName, &model, nullptr });
    if (!prototype)
        return false;
    // Reached only after a full build, so the failed returns above leave the old prototype in
    // place.
    asset.Prototype = std::move(prototype);
    return true;
}

} // namespace Tovin::GraphCompiler
