// The sound graph editor model's property nodes until it is built.
#include "Tovin/SoundGraph/SoundGraphPropertyNodes.h"

#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

namespace Tovin::SoundGraph {

namespace {
    using SGTypes::ESGPinType;

    // The tests run in order and the first match decides. A value that none of them recognises
    // becomes a Flow pin.
    int PinTypeOf(const GraphValue::ValueView& value)
    {
        // An array takes the pin type of its first element, so an array of floats gives Float. An
        // empty array has no element to ask and is tested as it stands.
        const GraphValue::ValueView element = value.IsArray() && value.Size() > 0 ? value[uint32_t(0)] : value;
        if (element.IsBool())
            return int(ESGPinType::Bool);
        if (element.IsInt32())
            return int(ESGPinType::Int);
        if (element.IsFloat32())
            return int(ESGPinType::Float);
        if (element.IsString())
            return int(ESGPinType::String);
        if (Utils::IsAudioAssetValue(element))
            return int(ESGPinType::AudioAsset);
        if (element.IsObjectWithClassName("TSGEnum"))
            return int(ESGPinType::Enum);
        if (element.IsObjectWithClassName("TSGAudio"))
            return int(ESGPinType::Audio);
        return int(ESGPinType::Flow);
    }

    uint32_t ColourOf(int pinType)
    {
        using namespace Nodes::Colours;
        // The pin type's number is the index, so the order here must follow ESGPinType and the
        // bound of 8 must grow with the table. A type of -1 or 8 gives Unknown.
        constexpr uint32_t Colours[] = { Flow, Bool, Int, Float, Audio, String, Nodes::Colours::Asset, Enum };
        return pinType >= 0 && pinType < 8 ? Colours[pinType] : Unknown;
    }

    Node* MakeNode(std::string_view name, const glm::vec4& colour) { return new SGTypes::SGNode(name, colour); }

    // Hands the functions above to the shared Nodes::SpawnPropertyNode, which gets everything
    // specific to sound graphs through this one object.
    const Nodes::PropertyNodeKind SoundKind { &MakeNode, &CreatePinOfType, &PinTypeOf, &ColourOf, true };
}

Node* SpawnGraphPropertyNode(const SoundGraphAsset& asset, std::string_view name, PropertyKind kind, std::optional<bool> isGetter)
{
    // Each of the three kinds looks in its own set of the asset; any other kind passes a null set
    // on.
    const PropertySet* set = kind == PropertyKind::Input ? &asset.GraphInputs
        : kind == PropertyKind::Output                   ? &asset.GraphOutputs
        : kind == PropertyKind::LocalVariable            ? &asset.LocalVariables
                                                         : nullptr;
    return Nodes::SpawnPropertyNode(SoundKind, set, name, kind, isGetter);
}

} // namespace Tovin::SoundGraph
