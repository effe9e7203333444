/*
 * Rebuilds graph nodes from their stored entries, with one implementation for animation and motion
 * graphs. MakeFactory binds a kind table and an asset into three callbacks: one spawns the node,
 * one reconciles a stored pin with the spawned pin, and one reads the extra blend-space keys.
 * WriteBlendSpaceKeys is the counterpart on the writing side and has to stay in step with the
 * reader. The asset's property sets must be filled before nodes are constructed, and the asset
 * must outlive the factory.
 */
#include "Tovin/Editor/NodeGraphEditor/GraphNodeReconstruction.h"

#include <algorithm>
#include <array>

#include "Tovin/Editor/NodeGraphEditor/GraphDocumentKinds.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/NodeGraph/GraphDocumentFields.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {
    using Factory = DefaultGraphSerializer::DeserializationFactory;
    using GraphDocumentFields::Read;

    // Makes "Local Variable" and "LocalVariable" compare equal. It works on a copy, so the
    // candidate keeps its category as stored, which is the form the catalogue look-ups use.
    std::string WithoutBlanks(std::string text)
    {
        std::erase(text, ' ');
        return text;
    }

    // A property node is identified by the name of its first pin rather than by its own name.
    // Outputs are tried before inputs; with no pins at all the name is empty.
    std::string PropertyName(const Factory::Candidates& inputs, const Factory::Candidates& outputs)
    {
        if (outputs && !outputs->empty())
            return outputs->front().Name;
        if (inputs && !inputs->empty())
            return inputs->front().Name;
        return {};
    }

    // Gives a state machine node one pin of type 0 for each stored pin named "Transition", so
    // three stored pins give three. Other stored pins are passed over here.
    void AddTransitionPins(const GraphDocumentKind& kind, Node* node, const Factory::Candidates& candidates, EPinKind side)
    {
        if (!candidates)
            return;
        for (const Factory::PinCandidate& candidate : *candidates) {
            if (candidate.Name != "Transition")
                continue;
            Pin* pin = kind.CreatePin(0, "Transition");
            // The stored ID is kept because links refer to pins by ID.
            pin->ID = candidate.ID;
            pin->NodeID = node->ID;
            pin->Kind = side;
            (side == EPinKind::Input ? node->Inputs : node->Outputs).push_back(pin);
        }
    }

    // Picks the source of a node from its stored type, category and name. The result is null for
    // the "Invalid" category and may be null when a catalogue does not supply the node. The order
    // of the tests matters: property nodes return early, and a comment is recognized by its type
    // before its category is considered.
    Node* ConstructNode(const GraphDocumentKind& kind, const GraphAssetBase& asset, const Factory::NodeCandidate& candidate,
                        const Factory::Candidates& inputs, const Factory::Candidates& outputs)
    {
        const std::string category = WithoutBlanks(candidate.Category);
        if (category == "Invalid")
            return nullptr;
        if (category == "Input" || category == "Output" || category == "LocalVariable") {
            const PropertyKind property = category == "Input" ? PropertyKind::Input
                : category == "Output"                        ? PropertyKind::Output
                                                              : PropertyKind::LocalVariable;
            // Only a local variable can be read or written, so only it passes a getter flag. One
            // stored output gives true, none gives false; inputs and outputs pass nullopt.
            const std::optional<bool> getter = property == PropertyKind::LocalVariable ? std::optional<bool>(candidate.NumOutputs != 0)
                                                                                       : std::nullopt;
            return kind.SpawnPropertyNode(asset, PropertyName(inputs, outputs), property, getter);
        }

        Node* node = nullptr;
        // The catalogue is asked for the fixed name "Comment", and the stored name is put back
        // afterwards.
        if (candidate.Type == NodeType::Comment) {
            node = Nodes::SpawnNodeStatic(kind.Main(), candidate.Category, "Comment");
            if (node)
                node->Name = candidate.Name;
        } else if (candidate.Category == "BlendSpace") {
            node = Nodes::SpawnNodeStatic(kind.BlendSpace(), candidate.Category, candidate.Name);
        } else if (candidate.Category == "Transition") {
            node = Nodes::SpawnNodeStatic(kind.Transition(), candidate.Category, candidate.Name);
        } else if (candidate.Category == "StateMachine") {
            // A state transition is made by the kind's own function instead of the catalogue, so
            // its category has to be set by hand.
            if (candidate.Name == "Transition") {
                node = kind.CreateStateTransitionNode();
                node->Category = candidate.Category;
            } else {
                node = Nodes::SpawnNodeStatic(kind.StateMachine(), candidate.Category, candidate.Name);
            }
            if (node) {
                AddTransitionPins(kind, node, inputs, EPinKind::Input);
                AddTransitionPins(kind, node, outputs, EPinKind::Output);
            }
        } else {
            // Motion files may hold the older name "SegmentIK", which is looked up as "LimbIK". In
            // an animation graph the name is looked up unchanged.
            const bool renamed = kind.IsMotion && candidate.Name == "SegmentIK";
            node = Nodes::SpawnNodeStatic(kind.Main(), candidate.Category, renamed ? "LimbIK" : candidate.Name);
        }
        if (node)
            node->Description = candidate.Description;
        return node;
    }

    // Decides whether the stored value may replace the one the spawned pin came with. Equal types,
    // void and strings pass for both kinds; otherwise it rests on the kind's asset value test.
    bool CopiesValue(const GraphDocumentKind& kind, const GraphValue::Value& stored, const GraphValue::Value& current)
    {
        if (stored.GetType() == current.GetType() || stored.IsVoid() || stored.IsString())
            return true;
        // A stored "TEndEffector" object is accepted only where the pin now holds a "TBodyOrSite".
        // This goes with the pin type renaming in DeserializePin.
        if (kind.IsMotion)
            return Utils::IsMotionAssetValue(stored.GetView())
                || (stored.IsObjectWithClassName("TEndEffector") && current.IsObjectWithClassName("TBodyOrSite"));
        return Utils::IsAnimationAssetValue(stored.GetView());
    }

    // Returns false only for a type name that the kind does not know. Any other mismatch still
    // returns true: a different type or an unsuitable value leaves the spawned pin's value in
    // place, while a different name is logged and the value is still considered.
    bool DeserializePin(const GraphDocumentKind& kind, const Factory::PinCandidate& stored, Pin* pin, const Factory::NodeCandidate& node)
    {
        std::string_view typeName = stored.GetTypeString();
        // Renamed before the look-up, so that an older pin is compared as the type its spawned
        // counterpart has now.
        if (kind.IsMotion && typeName == "EndEffector")
            typeName = "BodyOrSite";
        auto found = std::find(kind.PinTypeNames.begin(), kind.PinTypeNames.end(), typeName);
        if (found == kind.PinTypeNames.end())
            return false;
        const int type = int(found - kind.PinTypeNames.begin());
        if (type != pin->GetType()) {
            TV_CONSOLE_LOG_WARN("Pin type of the deserialized Node Pin ({0} - '{1}' ({2})) does not match the Pin type of the factory Node "
                                "Pin ({0} - '{3}' ({4})).",
                                node.Name, stored.Name, typeName, pin->Name, pin->GetTypeString());
            return true;
        }
        // For type 0 neither the name nor the value is compared or copied.
        if (type == 0)
            return true;
        if (stored.Name != pin->Name)
            TV_CONSOLE_LOG_WARN("Pin name of the deserialized Node Pin ({0} - '{1}') does not match the Pin name of the factory Node Pin "
                                "({0} - '{2}').",
                                node.Name, stored.Name, pin->Name);
        if (CopiesValue(kind, stored.Value, pin->Value)) {
            pin->Value = stored.Value;
            return true;
        }
        // A local variable getter keeps its spawned value without a warning. The category is
        // compared with its blank here, unlike in ConstructNode.
        const bool localGetter = node.Category == "Local Variable" && node.NumInputs == 0 && node.NumOutputs == 1;
        if (!localGetter)
            TV_CONSOLE_LOG_WARN("Value type of the deserialized Node Pin ({0} - '{1}') does not match the Value type of the factory Node Pin "
                                "({0} - '{2}').",
                                node.Name, stored.Name, pin->Name);
        return true;
    }

    bool IsBlendSpace(const Node* node) { return node->Name == "Blend Space"; }
    // "Blend Space" itself has 11 characters, so it passes this test as well as IsBlendSpace and
    // carries "Offset" along with the other three keys. A longer name with that prefix carries
    // "Offset" alone.
    bool HasOffset(const Node* node) { return node->Name.size() > 10 && node->Name.starts_with("Blend Space"); }

    // A missing key leaves the node's present value, except "ShowDetails", which becomes false.
    void ReadBlendSpaceKeys(const YAML::Node& entry, Node* node)
    {
        auto* graphNode = dynamic_cast<Nodes::GraphNode*>(node);
        if (!graphNode)
            return;
        if (HasOffset(node))
            graphNode->Offset = Read<glm::vec2>(entry, "Offset", graphNode->Offset);
        if (IsBlendSpace(node)) {
            graphNode->Scale = Read<glm::vec2>(entry, "Scale", graphNode->Scale);
            graphNode->LerpSecondsPerUnit = Read<glm::vec2>(entry, "LerpSecondsPerUnit", graphNode->LerpSecondsPerUnit);
            graphNode->ShowDetails = Read<bool>(entry, "ShowDetails", false);
        }
    }

    // Uses the same two name tests as ReadBlendSpaceKeys, so each key written for a node is one
    // that the reader looks for.
    void WriteBlendSpaceKeys(YAML::Emitter& out, const Node* node)
    {
        const auto* graphNode = dynamic_cast<const Nodes::GraphNode*>(node);
        if (!graphNode)
            return;
        if (HasOffset(node))
            out << YAML::Key << "Offset" << YAML::Value << graphNode->Offset;
        if (IsBlendSpace(node)) {
            out << YAML::Key << "Scale" << YAML::Value << graphNode->Scale;
            out << YAML::Key << "LerpSecondsPerUnit" << YAML::Value << graphNode->LerpSecondsPerUnit;
            out << YAML::Key << "ShowDetails" << YAML::Value << graphNode->ShowDetails;
        }
    }

    Factory MakeFactory(const GraphDocumentKind& kind, const GraphAssetBase& asset)
    {
        Factory factory;
        // Both captures are references. The kind is a static table, but the asset belongs to the
        // caller, so the factory must not be used after the asset is gone.
        factory.ConstructNode = [&kind, &asset](const Factory::NodeCandidate& candidate, const Factory::Candidates& inputs,
                                                const Factory::Candidates& outputs) { return ConstructNode(kind, asset, candidate, inputs, outputs); };
        factory.DeserializePin = [&kind](const Factory::PinCandidate& stored, Pin* pin, const Factory::NodeCandidate& node) {
            return DeserializePin(kind, stored, pin, node);
        };
        factory.OnNodeDeserialized = &ReadBlendSpaceKeys;
        return factory;
    }
}

// Taking the concrete asset class pairs it with its own kind, which the unchecked cast in
// SpawnPropertyNode depends on.
Factory AnimationGraph::MakeDeserializationFactory(const AnimationGraphAsset& asset)
{
    return MakeFactory(AnimationDocumentKind(), asset);
}

Factory MotionGraph::MakeDeserializationFactory(const MotionGraphAsset& asset) { return MakeFactory(MotionDocumentKind(), asset); }

void AnimationGraph::SerializeBlendSpaceKeys(YAML::Emitter& out, const Node* node) { WriteBlendSpaceKeys(out, node); }
void MotionGraph::SerializeBlendSpaceKeys(YAML::Emitter& out, const Node* node) { WriteBlendSpaceKeys(out, node); }

} // namespace Tovin
