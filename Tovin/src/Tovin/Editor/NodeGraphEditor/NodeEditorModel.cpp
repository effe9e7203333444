/*
 * Edits the current graph of an asset: it spawns nodes, adds and removes links, resets pins and
 * tracks the path of open sub-graphs. Node and link access goes through GetNodes and GetLinks,
 * which look up m_CurrentGraphID in the asset's tables, so the right graph must be selected before
 * an edit. CreateNode, CreateLink and RemoveLink end in a hook that first sets the modified flag
 * and then runs the matching callback. A successful compile clears that flag again.
 */
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "Tovin/Core/Log.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

namespace {
    // The value of the pin at the same side and place on a fresh node of the node's own entry, when that pin
    // has the same name. Covers defaults not keyed by the node's name ("Get Random (Motion)" keys its rows by
    // its description name); nothing is reported on a miss.
    std::optional<GraphValue::Value> FreshPinValue(const Nodes::NodeCatalogue& registry, const Node& node, const Pin& pin)
    {
        auto category = registry.find(node.Category);
        if (category == registry.end())
            return std::nullopt;
        auto entry = category->second.find(node.Name);
        if (entry == category->second.end())
            return std::nullopt;
        // The place is found by pointer, so the pin must be the node's own. Only inputs are
        // searched; an output gives no value.
        const auto place = std::find(node.Inputs.begin(), node.Inputs.end(), &pin);
        if (place == node.Inputs.end())
            return std::nullopt;
        const std::unique_ptr<Node> fresh(entry->second());
        const size_t index = size_t(place - node.Inputs.begin());
        // The node may have other pins than its entry makes today. With three fresh inputs, place
        // 3 is out of range and gives nothing, and a different name at a valid place does the
        // same.
        if (!fresh || index >= fresh->Inputs.size() || fresh->Inputs[index]->Name != pin.Name)
            return std::nullopt;
        return fresh->Inputs[index]->Value;
    }

    [[noreturn]] void ThrowUnknownGraph() { throw std::out_of_range("invalid unordered_map<K, T> key"); }

    // NodeID is the way back from a pin to its node. ResetPinToDefault and FindNodeLinkedToPin
    // depend on it, so a node has to pass through here before it is linked.
    void NumberPins(Node& node)
    {
        for (Pin* pin : node.Inputs) {
            pin->ID = UUID();
            pin->Kind = EPinKind::Input;
            pin->NodeID = node.ID;
        }
        for (Pin* pin : node.Outputs) {
            pin->ID = UUID();
            pin->Kind = EPinKind::Output;
            pin->NodeID = node.ID;
        }
    }
}

NodeEditorModel::NodeEditorModel(Ref<GraphAssetBase> asset) : m_Asset(std::move(asset)) {}

NodeEditorModel::~NodeEditorModel() = default;

const std::vector<Node*>& NodeEditorModel::GetNodes() const
{
    auto found = m_Asset->Nodes.find(m_CurrentGraphID);
    if (found == m_Asset->Nodes.end())
        ThrowUnknownGraph();
    return found->second;
}

std::vector<Node*>& NodeEditorModel::GetNodes()
{
    // The list belongs to the asset and is not const itself. Sharing the const overload keeps one
    // look-up and one exception for both.
    return const_cast<std::vector<Node*>&>(std::as_const(*this).GetNodes());
}

const std::vector<Link>& NodeEditorModel::GetLinks() const
{
    // A shared empty list, because a reference is returned and the const overload must not add an
    // entry to the asset.
    static const std::vector<Link> s_None;
    auto found = m_Asset->Links.find(m_CurrentGraphID);
    if (found != m_Asset->Links.end())
        return found->second;
    if (!m_Asset->Nodes.contains(m_CurrentGraphID))
        ThrowUnknownGraph();
    return s_None;
}

std::vector<Link>& NodeEditorModel::GetLinks()
{
    auto found = m_Asset->Links.find(m_CurrentGraphID);
    if (found != m_Asset->Links.end())
        return found->second;
    if (!m_Asset->Nodes.contains(m_CurrentGraphID))
        ThrowUnknownGraph();
    // Keeps the two tables in step: a graph with nodes and no link list gets an empty one.
    return m_Asset->Links[m_CurrentGraphID];
}

NodeEditorModel::EditingContext NodeEditorModel::GetEditingContext() const
{
    if (m_OpenPath.empty())
        return EditingContext::Main;
    // Follows the open path, not m_CurrentGraphID: after SetCurrentGraphID alone the context is
    // still that of the innermost open node.
    switch (m_OpenPath.back()->GetNodeKind()) {
    case 1: return EditingContext::StateMachine;
    case 4: return EditingContext::Transition;
    case 5: return EditingContext::BlendSpace;
    default: return EditingContext::Main;
    }
}

Node* NodeEditorModel::OpenSubGraph(Node* node)
{
    Node* previous = m_OpenPath.empty() ? nullptr : m_OpenPath.back();
    if (!node) {
        m_CurrentGraphID = 0;
        m_OpenPath.clear();
        return previous;
    }
    m_CurrentGraphID = node->ID;
    auto onPath = std::find(m_OpenPath.begin(), m_OpenPath.end(), node);
    // With the path A, B, C, opening B leaves A, B, and opening a new node D from there gives A,
    // B, D. Passing the returned node back in therefore undoes the opening of a node that was
    // appended.
    if (onPath != m_OpenPath.end())
        m_OpenPath.erase(onPath + 1, m_OpenPath.end());
    else
        m_OpenPath.push_back(node);
    return previous;
}

Node* NodeEditorModel::CreateNode(const std::string& category, const std::string& name)
{
    Node* node = GetNodeFactory().SpawnNode(category, name);
    if (!node)
        return nullptr;
    // The node is numbered and in the list before the notification, so the callback can already
    // find it.
    AddSpawnedNode(node);
    OnNodeCreated();
    return GetNodes().back();
}

void NodeEditorModel::AddSpawnedNode(Node* node)
{
    if (!node)
        return;
    NumberPins(*node);
    GetNodes().push_back(node);
}

void NodeEditorModel::CreateLink(Pin* startPin, Pin* endPin)
{
    std::vector<Link>& links = GetLinks();
    Link& link = links.emplace_back(startPin->ID, endPin->ID);
    link.Color = GetNodeFactory().GetPinColour(startPin->GetType());
    // Copied out because OnLinkCreated may erase older links, which shifts the vector and leaves
    // the reference pointing at the wrong element.
    const UUID id = link.ID;
    // The link feeds the input from here on, so its own value is voided; RemoveLink puts a default
    // back.
    endPin->Value = GraphValue::Value();
    OnLinkCreated(id);
}

void NodeEditorModel::OnLinkCreated(UUID linkId)
{
    const std::vector<Link>& links = GetLinks();
    auto created = std::find_if(links.begin(), links.end(), [linkId](const Link& link) { return link.ID == linkId; });
    if (created != links.end() && created->EndPinID != UUID(0)) {
        const UUID end = created->EndPinID;
        // IDs are collected first because RemoveLink erases from the list being walked. If L1
        // already ends in pin P and L2 is added, the list holds L1 only. Its removal runs
        // LinkDeletedCallback before LinkCreatedCallback reports L2.
        std::vector<UUID> older;
        for (const Link& link : links)
            if ((link.StartPinID == end || link.EndPinID == end) && link.ID != linkId)
                older.push_back(link.ID);
        for (UUID id : older)
            RemoveLink(id);
    }
    SetModified(true);
    if (LinkCreatedCallback)
        LinkCreatedCallback(linkId);
}

void NodeEditorModel::RemoveLink(UUID linkId)
{
    std::vector<Link>& links = GetLinks();
    auto link = std::find_if(links.begin(), links.end(), [linkId](const Link& entry) { return entry.ID == linkId; });
    if (link == links.end())
        return;
    if (Pin* end = FindPin(link->EndPinID))
        ResetPinToDefault(end);
    // Resetting touches pins only, so the iterator still stands.
    links.erase(link);
    OnLinkDeleted();
}

void NodeEditorModel::ResetPinToDefault(Pin* pin)
{
    if (!pin || pin->Kind == EPinKind::Output)
        return;
    if (Node* node = FindNode(pin->NodeID)) {
        // The default table is asked with the blanks taken out, so "Blend Time" is looked up as
        // "BlendTime". The names are copied because the node and pin keep theirs.
        std::string nodeName = node->Name, pinName = pin->Name;
        std::erase(nodeName, ' ');
        std::erase(pinName, ' ');
        if (std::optional<GraphValue::Value> value = FindPinDefault(nodeName, pinName)) {
            pin->Value = *value;
            return;
        }
        if (std::optional<GraphValue::Value> value = FreshPinValue(GetNodeRegistry(), *node, *pin)) {
            pin->Value = std::move(*value);
            return;
        }
    }
    // Reached when neither the table nor a fresh node has a value. Arrays end void here, while
    // other pins take the value of a new pin of their type.
    if (pin->Storage == EPinStorage::Array) {
        pin->Value = GraphValue::Value();
        return;
    }
    std::unique_ptr<Pin> fresh(CreatePinOfType(pin->GetType()));
    pin->Value = fresh ? fresh->Value : GraphValue::Value();
}

void NodeEditorModel::OnNodeCreated()
{
    SetModified(true);
    if (NodeCreatedCallback)
        NodeCreatedCallback();
}

void NodeEditorModel::OnLinkDeleted()
{
    SetModified(true);
    if (LinkDeletedCallback)
        LinkDeletedCallback();
}

void NodeEditorModel::OnCompileGraph()
{
    const GraphKindTexts& texts = GetTexts();
    TV_CORE_INFO_TAG(texts.Tag, "Compiling graph...");
    // A missing callback counts as a failed compile. The flag is cleared before CompiledCallback
    // runs, so that callback sees an unmodified graph; after a failure the flag keeps its state.
    if (CompileCallback && CompileCallback(Ref<Asset>(m_Asset))) {
        SetModified(false);
        TV_CORE_INFO_TAG(texts.Tag, "Graph has been compiled.");
        if (CompiledCallback)
            CompiledCallback();
        TV_CONSOLE_LOG_TRACE("{}", texts.Succeeded);
        return;
    }
    TV_CONSOLE_LOG_ERROR("{}", texts.Failed);
}

std::string NodeEditorModel::GetPropertyKindName(PropertyKind kind)
{
    switch (kind) {
    case PropertyKind::Invalid: return "Invalid";
    case PropertyKind::Input: return "Input";
    case PropertyKind::Output: return "Output";
    case PropertyKind::LocalVariable: return "Local Variable";
    }
    return {};
}

std::string NodeEditorModel::SanitizeIdentifier(std::string_view text)
{
    // "Left Foot.x" becomes "Left_Foot_x", "a-b" becomes "ab" and "2 Legs" becomes "_2_Legs".
    // Different texts can give the same result, and a text with no usable character gives an empty
    // one.
    std::string result;
    result.reserve(text.size() + 1);
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '.' || c == '/' || c == ';')
            c = '_';
        // As signed char, bytes from 0x80 up are negative and fail every range test, so the bytes
        // of non-ASCII UTF-8 characters are dropped whether or not plain char is signed.
        const auto s = static_cast<signed char>(c);
        const bool kept = (s >= 'a' && s <= 'z') || (s >= 'A' && s <= 'Z') || (s >= '0' && s <= '9') || s == '_';
        if (kept)
            result.push_back(c);
    }
    if (!result.empty() && result[0] >= '0' && result[0] <= '9')
        result.insert(result.begin(), '_');
    return result;
}

} // namespace Tovin
