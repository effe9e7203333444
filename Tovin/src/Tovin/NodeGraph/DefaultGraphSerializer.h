#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/NodeGraph/Node.h"
#include "Tovin/NodeGraph/Pin.h"

namespace YAML {
class Emitter;
class Node;
} // namespace YAML

namespace Tovin {

// Writes and reads the "Nodes" and "Links" of a graph document, the same way for every graph kind. It knows
// no node types: a read node is handed, as a candidate, to the asset serializer's factory, and the stored
// pin IDs and values are carried over to the factory's pins by name. Messages go to the console log.
// Static, stateless, any thread.
class DefaultGraphSerializer {
public:
    struct DeserializationFactory {
        // The stored fields of one node.
        struct NodeCandidate {
            UUID ID = 0;
            std::string Category;
            std::string Name;
            std::string Description;
            NodeType Type = NodeType::Simple;
            uint32_t NumInputs = 0;
            uint32_t NumOutputs = 0;
        };

        // A stored pin; its type is only the stored text, so it never equals a real pin type.
        struct PinCandidate : Pin {
            std::string TypeString;

            int GetType() const override { return -1; }
            std::string_view GetTypeString() const override { return TypeString; }
        };

        using Candidates = std::optional<std::vector<PinCandidate>>;

        // A new node of the candidate's registry type (owned by the caller), or null. Required.
        std::function<Node*(const NodeCandidate&, const Candidates& inputs, const Candidates& outputs)> ConstructNode;
        // Checks a stored pin against the factory's pin and copies what it accepts; false refuses the pin,
        // which fails the whole read. Required.
        std::function<bool(const PinCandidate&, Pin* factoryPin, const NodeCandidate&)> DeserializePin;
        // Reads the kind's own keys of the node's entry. Optional.
        std::function<void(const YAML::Node& entry, Node* node)> OnNodeDeserialized;
    };

    using NodeWriter = std::function<void(YAML::Emitter&, const Node*)>;
    using LinkWriter = std::function<void(YAML::Emitter&, const Link&)>;
    using LinkReader = std::function<void(const YAML::Node& entry, Link& link)>;

    // Inside an open map: the key "Nodes" and one block map per node; `writeExtra` adds keys after "Outputs".
    static void SerializeNodes(YAML::Emitter& out, const std::vector<Node*>& nodes, const NodeWriter& writeExtra = {});
    static void SerializeLinks(YAML::Emitter& out, const std::vector<Link>& links, const LinkWriter& writeExtra = {});

    // Appends the nodes of `map`'s "Nodes" (the caller owns them). Unusable entries are skipped with a
    // warning; a refused pin deletes its node and throws std::runtime_error, leaving the nodes read before it.
    static void TryLoadNodes(const YAML::Node& map, std::vector<Node*>& nodes, const DeserializationFactory& factory);
    // Appends the links of `map`'s "Links" as stored; none is checked against the pins.
    static void TryLoadLinks(const YAML::Node& map, std::vector<Link>& links, const LinkReader& readExtra = {});
    // The stored pins of "Inputs" or "Outputs"; nothing when the value is not a sequence.
    static DeserializationFactory::Candidates TryLoadPins(const YAML::Node& pins, EPinKind kind);
};

} // namespace Tovin
