#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/GraphAsset.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/NodeFactory.h"
#include "Tovin/NodeGraph/PropertyNodes.h"

namespace Tovin {

struct GraphKindTexts;

// The editing and compiling front of one animation or motion graph asset. It holds no graph data: every
// operation works on the asset's graphs (node and link lists keyed by graph ID; 0 is the root, any other ID
// the node that owns the sub-graph) and addresses the current graph. One thread at a time; no locks, and
// nothing else may change the asset while a model works on it. On the load road a model lives for one read
// of one asset.
class NodeEditorModel {
public:
    // Callbacks may be empty. The constructors of the two kinds set the node-created upkeep, the output-pose
    // reset after a link removal and the compiler; a hosting editor sets the others.
    std::function<void()> NodeCreatedCallback;
    std::function<void()> NodeDeletedCallback;
    std::function<void(UUID)> LinkCreatedCallback;
    std::function<void()> LinkDeletedCallback;
    std::function<void(UUID, UUID)> NodeChangedCallback;
    std::function<void(Node*)> OpenSubGraphCallback;
    std::function<bool(Ref<Asset>)> CompileCallback;
    std::function<void()> CompiledCallback;

    // Which of the four node factories (and catalogues) a graph is edited with.
    enum class EditingContext { Main, StateMachine, Transition, BlendSpace };

    explicit NodeEditorModel(Ref<GraphAssetBase> asset);
    virtual ~NodeEditorModel();
    NodeEditorModel(const NodeEditorModel&) = delete;
    NodeEditorModel& operator=(const NodeEditorModel&) = delete;

    // The lists of the current graph. An ID the asset does not know raises std::out_of_range; a graph that
    // has nodes but no link list reads as having no links.
    const std::vector<Node*>& GetNodes() const;
    std::vector<Node*>& GetNodes();
    const std::vector<Link>& GetLinks() const;
    std::vector<Link>& GetLinks();

    // Chosen by the innermost open node: a state machine, a transition or a blend space edits with its own,
    // anything else (and the root) with the main one.
    const Nodes::NodeCatalogue& GetNodeRegistry() const { return GetCatalogue(GetEditingContext()); }
    const Nodes::AbstractFactory& GetNodeFactory() const { return GetFactory(GetEditingContext()); }
    EditingContext GetEditingContext() const;

    GraphAssetBase& GetGraphAsset() const { return *m_Asset; }
    const std::vector<Node*>& GetOpenPath() const { return m_OpenPath; }
    UUID GetCurrentGraphID() const { return m_CurrentGraphID; }
    // Selects a graph without touching the path (the compiler's walk into a node's sub-graph).
    void SetCurrentGraphID(UUID id) { m_CurrentGraphID = id; }
    bool IsModified() const { return m_Modified; }
    virtual void SetModified(bool value) { m_Modified = value; }

    // Null: the root graph, path emptied. Otherwise the node's sub-graph becomes current; the path is cut
    // behind the node when it is on it, else the node is appended. Returns the innermost node before the
    // call (null for an empty path).
    Node* OpenSubGraph(Node* node);

    // A new node of the current factory, pins numbered, appended, then OnNodeCreated; the last node of the
    // list. Null when the factory has no such node.
    Node* CreateNode(const std::string& category, const std::string& name);
    // Numbers the node's pins and appends it; no notification.
    void AddSpawnedNode(Node* node);
    // No checks: the link is added, the input's own value cleared and older links into it removed.
    void CreateLink(Pin* startPin, Pin* endPin);
    void RemoveLink(UUID linkId);
    // Inputs get the node type's default from the registry's table, else the value of the same pin on a fresh
    // node of the node's entry, else their type's; arrays become void.
    virtual void ResetPinToDefault(Pin* pin);

    virtual void OnNodeCreated();
    virtual void OnLinkCreated(UUID linkId);
    virtual void OnLinkDeleted();

    void CompileGraph() { OnCompileGraph(); }
    // Numbers and sorts the nodes of every graph by execution order and sorts their links; always true.
    virtual bool UpdateExecutionOrder();

    // Load-time repairs: a state machine without an entry state gets one; in transition graphs a Bool output
    // into a Flow input goes through a new "Bool Trigger" node.
    void EnsureEntryState();
    void EnsureEntryStates();
    void InsertBoolTriggers();
    void InsertBoolTriggersInTransitions();

    // Queries of the current graph; "first" is list order, inputs before outputs. A pin ID of 0 finds nothing.
    Node* FindNode(UUID nodeId) const;
    Node* FindNodeInAnyGraph(UUID nodeId) const;
    Node* FindNodeByName(std::string_view name) const;
    Node* FindNodeByPin(UUID pinId) const;
    Pin* FindPin(UUID pinId) const;
    const Link* FindLinkByPin(UUID pinId) const;
    // The node at the other end of the pin's first link.
    Node* FindNodeLinkedToPin(UUID pinId) const;
    bool IsPinLinked(UUID pinId) const;
    static bool IsLocalVariableNode(const Node* node);
    static bool IsSameVariable(const Node* a, const Node* b);
    static bool IsPropertyNode(PropertyKind kind, const Node* node, std::string_view name);
    bool IsValidPropertyNode(const Node* node) const;
    // The output linked into the variable's setter.
    Pin* FindLocalVariableSourcePin(std::string_view name) const;

    static std::string GetPropertyKindName(PropertyKind kind);
    // Blank and ",./;" become '_', anything but ASCII letters, digits and '_' goes, a leading digit gets '_'.
    static std::string SanitizeIdentifier(std::string_view text);

    // What differs between the two graph kinds.
    virtual const GraphKindTexts& GetTexts() const = 0;
    // The mesh or MuJoCo scene the graph is built for.
    virtual AssetHandle GetTargetAssetHandle() const = 0;
    // The runtime has a processor of that type.
    virtual bool ContainsNodeType(Identifier typeID) const = 0;
    // A bone or body/site name as the compiled graph indexes it: 0 the root / none, -1 unresolved.
    virtual int32_t ResolveReferenceIndex(std::string_view name) const = 0;
    // Editor-side references (asset objects, bone or body/site names) made into what the runtime reads.
    virtual void ResolveDesignValue(GraphValue::Value& value) const = 0;

    // Keeps the path and the current graph ID and puts both back when it ends, also on an exception.
    class GraphPathScope {
    public:
        explicit GraphPathScope(NodeEditorModel& model)
            : m_Model(model), m_Path(model.m_OpenPath), m_GraphID(model.m_CurrentGraphID) {}
        ~GraphPathScope()
        {
            m_Model.m_OpenPath = std::move(m_Path);
            m_Model.m_CurrentGraphID = m_GraphID;
        }
        GraphPathScope(const GraphPathScope&) = delete;
        GraphPathScope& operator=(const GraphPathScope&) = delete;

    private:
        NodeEditorModel& m_Model;
        std::vector<Node*> m_Path;
        UUID m_GraphID;
    };

protected:
    virtual void OnCompileGraph();

    virtual const Nodes::AbstractFactory& GetFactory(EditingContext context) const = 0;
    virtual const Nodes::NodeCatalogue& GetCatalogue(EditingContext context) const = 0;
    virtual std::optional<GraphValue::Value> FindPinDefault(std::string_view node, std::string_view pin) const = 0;
    virtual Pin* CreatePinOfType(int pinType) const = 0;

    // The callbacks the constructors of both kinds install.
    void EnsureEntryStateOfOpenStateMachine();
    void ResetUnlinkedOutputPose();

private:
    // Every graph whose owner is of the kind, made current in turn; the path and graph come back after.
    void ForEachSubGraphOfKind(int32_t kind, void (NodeEditorModel::*pass)());

    bool m_Modified = true;
    Ref<GraphAssetBase> m_Asset;
    std::vector<Node*> m_OpenPath; // outermost first; the asset owns the nodes
    UUID m_CurrentGraphID = 0;
    bool m_ShowGraph = true; // view flags of a hosting editor
    bool m_ShowProperties = true;
};

// What the two graph kinds say and name differently.
struct GraphKindTexts {
    std::string_view Tag;              // "Animation" / "Motion"
    std::string_view Succeeded;        // client console, trace
    std::string_view Failed;           // client console, error
    std::string_view ErrorPrefix;      // before the joined validation errors
    std::string_view BuildFailed;      // "Failed to construct ... Prototype!", a newline and the error follow
    std::string_view MissingTarget;
    std::string_view SubgraphFor;      // "... subgraph for '"
    std::string_view OnlyOneOutput;
    std::string_view NeedsOutput;
    std::string_view StateMachineOwner;
    std::string_view BlendSpaceOwner;
    std::string_view BlendSpaceVertices;
    std::string_view UnknownNodeType;
    std::string_view AssetClass;       // "AnimationAsset" / "MotionAsset"
    std::string_view ReferenceNotFound; // "Node '{}': input '{}' bone '{}' not found in skeleton"
};

} // namespace Tovin
