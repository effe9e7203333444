/*
 * Builds the graph node that stands for one property of an animation or motion graph asset. The
 * two public functions differ only in the PropertyNodeKind table they pass; both pick the asset's
 * set with SetOf and hand over to SpawnPropertyNode. That function validates the request, derives
 * the pin type from the stored value, then makes the node and its single pin.
 */
#include "Tovin/NodeGraph/PropertyNodes.h"

#include <array>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"

namespace Tovin {

namespace {
    constexpr std::array<std::string_view, 4> KindNames = { "Invalid", "Input", "Output", "LocalVariable" };

    // The pointer refers into the asset and is valid no longer than it. An unlisted kind gives
    // null, which SpawnPropertyNode answers with null.
    const PropertySet* SetOf(const GraphAssetBase& asset, PropertyKind kind)
    {
        switch (kind) {
        case PropertyKind::Input: return &asset.GraphInputs;
        case PropertyKind::Output: return &asset.GraphOutputs;
        case PropertyKind::LocalVariable: return &asset.LocalVariables;
        default: return nullptr;
        }
    }

    // Wraps the constructor call, as a constructor has no address to store in the MakeNode
    // pointer.
    template <typename TNode>
    Node* MakeGraphNode(std::string_view name, const glm::vec4& colour)
    {
        return new TNode(name, colour);
    }

    // The initialisers are positional and must follow the field order of PropertyNodeKind. The
    // closing false is RefusesVoid; FlaglessLocalReads keeps its default, so a local variable
    // spawned without a flag gets an input pin.
    const Nodes::PropertyNodeKind AnimationKind { &MakeGraphNode<AnimationGraph::Types::Node>, &AnimationGraph::CreatePinOfType,
                                                  &AnimationGraph::GetPinTypeOfValue, &Nodes::GetPinTypeColour, false };
    const Nodes::PropertyNodeKind MotionKind { &MakeGraphNode<MotionGraph::Types::Node>, &MotionGraph::CreatePinOfType,
                                               &MotionGraph::GetPinTypeOfValue, &Nodes::GetPinTypeColour, false };
}

Node* Nodes::SpawnPropertyNode(const PropertyNodeKind& nodeKind, const PropertySet* set, std::string_view name, PropertyKind kind,
                               std::optional<bool> isGetter)
{
    // The upper bound matters because a uint8_t enum can hold values such as 4, which would index
    // past the end of KindNames below.
    if (!set || kind == PropertyKind::Invalid || uint8_t(kind) > uint8_t(PropertyKind::LocalVariable))
        return nullptr;
    if (!set->HasValue(name)) {
        TV_CORE_ERROR("SpawnGraphPropertyNode() - property with the name \"{}\" doesn't exist!", name);
        return nullptr;
    }
    const GraphValue::Value value = set->GetValue(name);
    const bool localWithFlag = kind == PropertyKind::LocalVariable && isGetter.has_value();
    if (nodeKind.RefusesVoid && value.IsVoid() && !localWithFlag) {
        TV_CORE_ERROR("SpawnGraphPropertyNode() - invalid Graph Property value to spawn Graph Property node. Property name {}", name);
        return nullptr;
    }
    // The pin type comes first because the node's colour is derived from it.
    const int pinType = nodeKind.PinTypeOf(value.GetView());
    const std::string category = Utils::SplitCamelCase(KindNames[size_t(kind)], " ", true);
    // A local variable with a getter flag is titled with the property's own name, other nodes with
    // their category. The view into category is good for this call because the string outlives it.
    Node* node = nodeKind.MakeNode(localWithFlag ? name : std::string_view(category), ColourToFloats(nodeKind.ColourOf(pinType)));
    node->Category = category;
    if (isGetter.has_value())
        node->Type = NodeType::Simple;

    Pin* pin = nodeKind.CreatePin(pinType, name);
    pin->Storage = value.IsArray() ? EPinStorage::Array : EPinStorage::Value;
    pin->Value = value;
    // Direction is seen from the node: a graph input feeds the graph, so its node has an output
    // pin, while a graph output receives a value through an input pin. For a local variable, true
    // gives an output, false an input, and no flag falls back to the table. Kind and the list
    // chosen below must both follow this one result.
    const bool isOutput = kind == PropertyKind::Input || (kind == PropertyKind::LocalVariable && isGetter.value_or(nodeKind.FlaglessLocalReads));
    pin->Kind = isOutput ? EPinKind::Output : EPinKind::Input;
    (isOutput ? node->Outputs : node->Inputs).push_back(pin);
    return node;
}

Node* AnimationGraph::SpawnGraphPropertyNode(const AnimationGraphAsset& asset, std::string_view name, PropertyKind kind,
                                             std::optional<bool> isGetter)
{
    return Nodes::SpawnPropertyNode(AnimationKind, SetOf(asset, kind), name, kind, isGetter);
}

Node* MotionGraph::SpawnGraphPropertyNode(const MotionGraphAsset& asset, std::string_view name, PropertyKind kind,
                                          std::optional<bool> isGetter)
{
    return Nodes::SpawnPropertyNode(MotionKind, SetOf(asset, kind), name, kind, isGetter);
}

} // namespace Tovin
