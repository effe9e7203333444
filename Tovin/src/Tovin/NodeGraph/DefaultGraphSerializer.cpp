/*
 * Writes a graph's nodes, pins and links as YAML lists and rebuilds them from such lists. On load,
 * each node entry becomes a candidate from which the caller's factory constructs a node with its
 * own pins; the stored pins are then matched to those by name, to carry over their values and IDs.
 * Links name their pins by ID alone, so they depend on that matching. An unusable node entry is
 * skipped with a warning, while a pin the factory refuses ends the load with an exception.
 */
#include "Tovin/NodeGraph/DefaultGraphSerializer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/GraphDocumentFields.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {
    using Factory = DefaultGraphSerializer::DeserializationFactory;
    using NodeCandidate = Factory::NodeCandidate;
    using PinCandidate = Factory::PinCandidate;
    using GraphDocumentFields::Read;

    // The position in the array is the NodeType value, both when writing and when reading, so the
    // order must follow the enum.
    constexpr std::array<std::string_view, 4> NodeTypeNames = { "Blueprint", "Simple", "Comment", "Subroutine" };

    std::string_view NodeTypeName(NodeType type)
    {
        // The unsigned cast turns a negative value into a large one, so a single comparison covers
        // both ends. A type without a name is written as an empty string, which loads as Simple.
        return unsigned(type) < NodeTypeNames.size() ? NodeTypeNames[unsigned(type)] : std::string_view();
    }

    NodeType NodeTypeFromName(const std::string& name)
    {
        auto it = std::find(NodeTypeNames.begin(), NodeTypeNames.end(), name);
        return it != NodeTypeNames.end() ? NodeType(it - NodeTypeNames.begin()) : NodeType::Simple;
    }

    std::string_view StorageName(EPinStorage storage)
    {
        switch (storage) {
        case EPinStorage::Value: return "Value";
        case EPinStorage::Array: return "Array";
        }
        return {};
    }

    // Graph, node, link and pin IDs are written as they are: unlike asset handles, a memory-only asset
    // that happens to share the number must not turn them into 0.
    uint64_t Raw(UUID id) { return uint64_t(id); }

    uint64_t ReadID(const YAML::Node& map, const char* key) { return Read<uint64_t>(map, key, 0); }

    // Both spellings are read and "Colour" wins when both are present; the writers here emit
    // "Color". Without either key the result is opaque white.
    glm::vec4 ReadColour(const YAML::Node& map)
    {
        const char* key = GraphDocumentFields::Child(map, "Colour").IsDefined() ? "Colour" : "Color";
        return Read<glm::vec4>(map, key, glm::vec4(1.0f));
    }

    // A pin's kind is not stored: the list it sits in, "Inputs" or "Outputs", gives it back on
    // load.
    void WritePins(YAML::Emitter& out, const char* key, const std::vector<Pin*>& pins)
    {
        GraphDocumentFields::BeginList(out, key, pins.empty());
        for (const Pin* pin : pins) {
            out << YAML::BeginMap;
            out << YAML::Key << "ID" << YAML::Value << Raw(pin->ID);
            out << YAML::Key << "Name" << YAML::Value << pin->Name;
            out << YAML::Key << "Type" << YAML::Value << std::string(pin->GetTypeString());
            out << YAML::Key << "Storage" << YAML::Value << std::string(StorageName(pin->Storage));
            out << YAML::Key << "Value" << YAML::Value << YAML::convert<GraphValue::Value>::encode(pin->Value);
            out << YAML::EndMap;
        }
        out << YAML::EndSeq;
    }

    // A stored pin matches a factory pin by its name without whitespace, or by one of the names the pin
    // had in older files (inputs only).
    bool Matches(const PinCandidate& stored, const Pin& pin, const NodeCandidate& node, bool isInput)
    {
        if (Utils::RemoveWhitespace(stored.Name) == Utils::RemoveWhitespace(pin.Name))
            return true;
        if (!isInput)
            return false;
        // "End Effector" stands for "Body" on a SetJointRotation node only; on other nodes that
        // name has to match as it is.
        return (stored.Name == "Pole Vector" && pin.Name == "Pole Target") || (stored.Name == "Start Effector" && pin.Name == "Chain Root")
            || (stored.Name == "End Effector" && pin.Name == "Body" && node.Name == "SetJointRotation");
    }

    // Goes through the constructed node's pins in order and gives each the first stored candidate
    // that matches, removing it so that no later pin can take it. Candidates left at the end are
    // dropped along with their IDs.
    void MatchPins(Node* node, std::vector<Pin*>& pins, std::vector<PinCandidate>& candidates, const NodeCandidate& nodeCandidate,
                   const Factory& factory, bool isInput)
    {
        for (Pin* pin : pins) {
            auto found = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const PinCandidate& candidate) { return Matches(candidate, *pin, nodeCandidate, isInput); });
            if (found == candidates.end()) {
                // A pin the file does not know keeps the value the factory gave it and takes no
                // stored ID.
                pin->ID = UUID();
            } else {
                if (!factory.DeserializePin(*found, pin, nodeCandidate)) {
                    const std::string message = fmt::format("Failed to deserialize/validate {} Pin '{}' for a Node '{}'.",
                                                            isInput ? "input" : "output", found->Name, nodeCandidate.Name);
                    // The node is not in the caller's list yet, so it has to be freed here before
                    // the throw. The pins vector belongs to it and must not be touched afterwards.
                    // Nodes loaded earlier stay in the list.
                    delete node;
                    throw std::runtime_error(message);
                }
                // Copied out because erasing invalidates the iterator. Removing all candidates
                // with this ID also keeps two pins of one side from taking the same nonzero stored
                // ID.
                const UUID id = found->ID;
                pin->ID = id;
                // ID 0 is "no ID": files without pin IDs keep every pin's value, so only the match goes.
                if (id == 0)
                    candidates.erase(found);
                else
                    std::erase_if(candidates, [id](const PinCandidate& candidate) { return candidate.ID == id; });
            }
            // Copied from the node, so TryLoadNodes has to set the node's ID before it calls this.
            pin->NodeID = node->ID;
            pin->Kind = isInput ? EPinKind::Input : EPinKind::Output;
        }
    }

    // The candidates of one side, with the skip warning when they cannot be used. False skips the entry.
    bool ReadSide(const YAML::Node& entry, const char* key, EPinKind kind, uint32_t count, const std::string& name,
                  Factory::Candidates& candidates)
    {
        const YAML::Node pins = entry[key];
        // A missing key is accepted and leaves the candidates unset, so MatchPins is not run and
        // the pins stay as constructed. An empty list is different: it is set, MatchPins runs, and
        // every pin of that side takes the unmatched path.
        if (!pins.IsDefined())
            return true;
        const char* side = kind == EPinKind::Input ? "inputs" : "outputs";
        candidates = DefaultGraphSerializer::TryLoadPins(pins, kind);
        if (!candidates) {
            TV_CONSOLE_LOG_WARN("Failed to load editor Node '{}' {}.", name, side);
            return false;
        }
        if (candidates->size() != count) {
            TV_CONSOLE_LOG_WARN("Deserialized Node {} list doesn't match the number of serialized Node '{}' {}.",
                                kind == EPinKind::Input ? "Inputs" : "Outputs", name, side);
            return false;
        }
        return true;
    }

    uint32_t CountOf(const YAML::Node& entry, const char* key)
    {
        const YAML::Node pins = entry[key];
        return pins.IsDefined() ? uint32_t(pins.size()) : 0;
    }
}

// The extra writer runs inside the node's still open map, after the fixed keys, so it can add keys
// of its own but must close whatever it opens. OnNodeDeserialized receives the same entry on load
// and can read them back.
void DefaultGraphSerializer::SerializeNodes(YAML::Emitter& out, const std::vector<Node*>& nodes, const NodeWriter& writeExtra)
{
    GraphDocumentFields::BeginList(out, "Nodes", nodes.empty());
    for (const Node* node : nodes) {
        out << YAML::BeginMap;
        out << YAML::Key << "ID" << YAML::Value << Raw(node->ID);
        out << YAML::Key << "Category" << YAML::Value << node->Category;
        out << YAML::Key << "Name" << YAML::Value << node->Name;
        // Leaving the key out loses nothing, since a missing description loads as an empty one.
        if (!node->Description.empty())
            out << YAML::Key << "Description" << YAML::Value << node->Description;
        out << YAML::Key << "Color" << YAML::Value << node->Color;
        out << YAML::Key << "Type" << YAML::Value << std::string(NodeTypeName(node->Type));
        WritePins(out, "Inputs", node->Inputs);
        WritePins(out, "Outputs", node->Outputs);
        if (writeExtra)
            writeExtra(out, node);
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
}

void DefaultGraphSerializer::SerializeLinks(YAML::Emitter& out, const std::vector<Link>& links, const LinkWriter& writeExtra)
{
    GraphDocumentFields::BeginList(out, "Links", links.empty());
    for (const Link& link : links) {
        out << YAML::BeginMap;
        out << YAML::Key << "ID" << YAML::Value << Raw(link.ID);
        out << YAML::Key << "StartPinID" << YAML::Value << Raw(link.StartPinID);
        out << YAML::Key << "EndPinID" << YAML::Value << Raw(link.EndPinID);
        out << YAML::Key << "Color" << YAML::Value << link.Color;
        if (writeExtra)
            writeExtra(out, link);
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
}

DefaultGraphSerializer::DeserializationFactory::Candidates DefaultGraphSerializer::TryLoadPins(const YAML::Node& pins, EPinKind kind)
{
    // A key with nothing after it is a defined null, not a sequence, so it fails here and the node
    // is skipped; an empty sequence succeeds with no candidates.
    if (!pins.IsSequence())
        return std::nullopt;
    std::vector<PinCandidate> candidates;
    candidates.reserve(pins.size());
    for (const YAML::Node& entry : pins) {
        PinCandidate& candidate = candidates.emplace_back();
        candidate.ID = ReadID(entry, "ID");
        candidate.Name = Read<std::string>(entry, "Name", {});
        candidate.TypeString = Read<std::string>(entry, "Type", {});
        // Every text but "Array", a missing one included, loads as a single value.
        candidate.Storage = Read<std::string>(entry, "Storage", {}) == "Array" ? EPinStorage::Array : EPinStorage::Value;
        candidate.Value = Read<GraphValue::Value>(entry, "Value", {});
        candidate.Kind = kind;
    }
    return candidates;
}

// Appends to the caller's list without clearing it, and hands over raw pointers to the nodes the
// factory made.
void DefaultGraphSerializer::TryLoadNodes(const YAML::Node& map, std::vector<Node*>& nodes, const DeserializationFactory& factory)
{
    for (const YAML::Node& entry : map["Nodes"]) {
        NodeCandidate candidate;
        candidate.ID = ReadID(entry, "ID");
        candidate.Category = Read<std::string>(entry, "Category", {});
        candidate.Name = Read<std::string>(entry, "Name", {});
        candidate.Description = Read<std::string>(entry, "Description", {});
        const glm::vec4 colour = ReadColour(entry);
        candidate.Type = NodeTypeFromName(Read<std::string>(entry, "Type", {}));
        candidate.NumInputs = CountOf(entry, "Inputs");
        candidate.NumOutputs = CountOf(entry, "Outputs");

        Factory::Candidates inputs, outputs;
        // ReadSide has already logged the reason, so the entry is passed over without another
        // warning.
        if (!ReadSide(entry, "Inputs", EPinKind::Input, candidate.NumInputs, candidate.Name, inputs)
            || !ReadSide(entry, "Outputs", EPinKind::Output, candidate.NumOutputs, candidate.Name, outputs))
            continue;

        Node* node = factory.ConstructNode(candidate, inputs, outputs);
        if (!node) {
            TV_CONSOLE_LOG_WARN("Failed to construct deserialized Node '{}'.", candidate.Name);
            continue;
        }
        node->ID = candidate.ID;
        node->Color = colour;
        // A differing pin count only warns, and the node is kept. With three stored inputs and two
        // constructed ones, at least one stored input finds no pin; with four constructed, at
        // least one goes unmatched.
        if (node->Inputs.size() != candidate.NumInputs || node->Outputs.size() != candidate.NumOutputs)
            TV_CONSOLE_LOG_WARN("Deserialized Node topology doesn't match factory Node '{}'.", candidate.Name);
        if (inputs)
            MatchPins(node, node->Inputs, *inputs, candidate, factory, true);
        if (outputs)
            MatchPins(node, node->Outputs, *outputs, candidate, factory, false);
        // Called once the matched pins have their IDs and values, so the hook sees the node as it
        // will enter the list.
        if (factory.OnNodeDeserialized)
            factory.OnNodeDeserialized(entry, node);
        nodes.push_back(node);
    }
}

void DefaultGraphSerializer::TryLoadLinks(const YAML::Node& map, std::vector<Link>& links, const LinkReader& readExtra)
{
    for (const YAML::Node& entry : map["Links"]) {
        // The reference holds only until the next entry grows the vector, so a reader must not
        // keep it. The extra reader runs last and can override the fields set here.
        Link& link = links.emplace_back(UUID(ReadID(entry, "StartPinID")), UUID(ReadID(entry, "EndPinID")));
        link.ID = ReadID(entry, "ID");
        link.Color = ReadColour(entry);
        if (readExtra)
            readExtra(entry, link);
    }
}

} // namespace Tovin
