/*
 * Builds the editor nodes for a sound graph's inputs, outputs and local variables.
 * SpawnGraphPropertyNode picks the property set for the kind and hands it to the shared
 * Nodes::SpawnPropertyNode together with SoundKind, a table of this graph type's own functions for
 * making the node, its pin, the pin type and the colour. The pin type comes from the property's
 * value, and an exception raised on the way ends as a logged error and a null node.
 */
#include "Tovin/SoundGraph/SoundGraphPropertyNodes.h"

#include <exception>

#include "Tovin/Core/Log.h"
#include "Tovin/GraphValue/Error.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

namespace Tovin::SoundGraph {

namespace {
    using GraphValue::Kind;
    using SGTypes::ESGPinType;

    // The type an array's elements share; the kit's own error when they share none.
    const GraphValue::Type& ElementTypeOf(const GraphValue::Type& array)
    {
        if (array.IsComplexArray() && array.GetElementGroups().empty())
            throw GraphValue::Error("This array does not contain a single element type");
        return array.GetElementType();
    }

    // Goes by class name first. The object itself is needed only for the warning and may be null,
    // as it is for an empty array, which has no element to look at.
    ESGPinType ClassifyObject(const GraphValue::Type& type, const GraphValue::ValueView* object)
    {
        const std::string_view className = type.GetClassName();
        if (className == "TSGFlow")
            return ESGPinType::Flow;
        if (className == "AudioAsset" || className == "UUID")
            return ESGPinType::AudioAsset;
        if (object && object->HasObjectMember("Type"))
            TV_CORE_WARN("Found pin with custom type {}, need to handle it!", (*object)["Type"].GetString());
        return ESGPinType::Flow;
    }

    uint32_t ColourOf(int pinType)
    {
        using namespace Nodes::Colours;
        // Indexed by pin type, so the order must follow ESGPinType: type 3 gives Float, while -1
        // or 8 gives Unknown.
        constexpr uint32_t Colours[] = { Flow, Bool, Int, Float, Audio, String, Nodes::Colours::Asset, Enum };
        return pinType >= 0 && pinType < 8 ? Colours[pinType] : Unknown;
    }

    Node* MakeNode(std::string_view name, const glm::vec4& colour) { return new SGTypes::SGNode(name, colour); }

    const Nodes::PropertyNodeKind SoundKind { &MakeNode, &CreateNamedPin, &GetPinTypeForValue, &ColourOf, true, true };
}

int GetPinTypeForValue(const GraphValue::ValueView& value)
{
    const bool isArray = value.IsArray();
    const GraphValue::Type& type = isArray ? ElementTypeOf(value.GetType()) : value.GetType();
    switch (type.GetKind()) {
    case Kind::Float32: case Kind::Float64: return int(ESGPinType::Float);
    case Kind::Int32: return int(ESGPinType::Int);
    // A 64-bit integer is taken as an asset handle, not as a number; only Int32 makes an Int pin.
    case Kind::Int64: return int(ESGPinType::AudioAsset);
    case Kind::Bool: return int(ESGPinType::Bool);
    case Kind::String: return int(ESGPinType::String);
    case Kind::Object: {
        // An array's custom type is named by its first element.
        const GraphValue::ValueView first = isArray && value.Size() > 0 ? value[uint32_t(0)] : value;
        return int(ClassifyObject(type, isArray && value.Size() == 0 ? nullptr : &first));
    }
    default: return int(ESGPinType::Flow);
    }
}

Pin* CreateNamedPin(int pinType, std::string_view name) { return CreatePinOfType(pinType, name); }

Node* SpawnGraphPropertyNode(const SoundGraphAsset& asset, std::string_view name, PropertyKind kind, std::optional<bool> isGetter)
{
    // The set is borrowed from the asset, not copied. A kind outside these three passes a null set
    // on.
    const PropertySet* set = kind == PropertyKind::Input ? &asset.GraphInputs
        : kind == PropertyKind::Output                   ? &asset.GraphOutputs
        : kind == PropertyKind::LocalVariable            ? &asset.LocalVariables
                                                         : nullptr;
    try {
        return Nodes::SpawnPropertyNode(SoundKind, set, name, kind, isGetter);
    } catch (const std::exception& e) {
        // One property no pin can carry costs its own node, not the whole document.
        TV_CORE_ERROR("SpawnGraphPropertyNode() - property \"{}\" holds a value no pin can carry: {}", name, e.what());
        return nullptr;
    }
}

} // namespace Tovin::SoundGraph
