// The sound-graph registry until the real one replaces it: a generator with an enumeration input, a wave
// player, a float node and the comment.
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/StandIns/StandInNodes.h"

namespace Tovin::SoundGraph {

namespace {
    using StandIns::Rgba;
    using Entry = std::pair<std::string_view, Nodes::NodeCreator>;
    constexpr int Flow = 0, Int = 2, Float = 3, Audio = 4, AudioAsset = 6, Enum = 7;

    // An empty optional means "no override": AddPins then falls back to the pin type listed for
    // the member.
    std::optional<int> NoOverride(std::string_view, std::string_view) { return std::nullopt; }
    std::optional<GraphValue::Value> NoDefault(std::string_view, std::string_view) { return std::nullopt; }

    // With these two lookups empty, each pin gets its listed type, and a pin that is not an array
    // keeps the value CreatePinOfType gave it.
    const StandIns::PinRules Rules { &CreatePinOfType, &NoOverride, &NoDefault };

    // The returned pair holds Entry as a view, so the name must outlive the catalogue; the string
    // literals used below do.
    Entry Make(const StandIns::NodeDescription& description)
    {
        return { description.Entry, StandIns::Describe<SGTypes::SGNode>(Rules, description) };
    }

    // Built by hand rather than through Describe because it has no pins and needs a fixed size.
    // Each call allocates a new node for the caller to own.
    Node* CreateCommentNode()
    {
        Node* node = new SGTypes::SGNode("Comment", glm::vec4(1.0f, 1.0f, 1.0f, 20.0f / 255.0f));
        node->Type = NodeType::Comment;
        node->Size = { 300.0f, 200.0f };
        return node;
    }

    // The token table stores this list's address, so the list has to live as long as the table
    // does.
    const Nodes::EnumTokenList NoiseTypes = { { "WhiteNoise", 0 }, { "PinkNoise", 1 }, { "BrownianNoise", 2 } };
}

const Nodes::NodeCatalogue& NodeRegistry()
{
    // The lambda runs on the first call alone, so the use is recorded once however often the
    // registry is asked for.
    static const Nodes::NodeCatalogue s_Registry = [] {
        StandIns::StandInRecorder::Record("SoundGraph::NodeRegistry");
        return Nodes::MakeNodeCatalogue({
            { "Generators",
              { Make({ "Noise", "Noise", Rgba(102, 204, 163), NodeType::Blueprint, { { "in_Seed", Int }, { "in_Type", Enum } },
                       { { "out_Audio", Audio } } }) } },
            { "Math",
              { Make({ "Add (Float)", "Add<float>", Rgba(147, 226, 74), NodeType::Simple, { { "in_Value1", Float }, { "in_Value2", Float } },
                       { { "out_Out", Float } } }) } },
            { "Utility", { { "Comment", &CreateCommentNode } } },
            { "Wave Player",
              { Make({ "Wave Player", "WavePlayer", Rgba(51, 150, 215), NodeType::Blueprint,
                       { { "Play", Flow }, { "in_WaveAsset", AudioAsset }, { "in_StartTime", Float } },
                       { { "out_OnFinished", Flow }, { "out_OutLeft", Audio } } }) } },
        });
    }();
    return s_Registry;
}

const EnumTokenTable& GetEnumTokenTable()
{
    // The key joins the description name and the short member name: "Noise" and "in_Type" give
    // "Noise::Type". Renaming either one above breaks the lookup.
    static const EnumTokenTable s_Table = { { "Noise::Type", &NoiseTypes } };
    return s_Table;
}

} // namespace Tovin::SoundGraph
