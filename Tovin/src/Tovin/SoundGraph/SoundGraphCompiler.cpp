/*
 * Turns a sound graph document into a Prototype, or into a list of problems when it cannot. Each
 * document node first gets a role, and its pins are entered in a map from pin ID to place; links
 * are then resolved through that map into connections. The same pass notes which inputs are linked
 * and which nodes feed which, and the later steps use those notes to order the processors and to
 * pick the inputs that need default values. Problems are gathered as the steps go on, and a result
 * with a problem carries no prototype.
 */
#include "Tovin/SoundGraph/SoundGraphCompiler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

namespace Tovin::SoundGraph {

namespace {
    using GraphValue::Value;
    using GraphValue::ValueView;
    using SGTypes::ESGPinType;

    // What a document node stands for in the compiled graph.
    enum class Role { Dropped, Processor, InputAction, OutputAudio, OnFinished, GraphInput, GraphOutput, LocalVariable };

    // One entry per document node, at the same index as in the asset's Nodes, so a plain index
    // names a node in every later step. Processor is set for the Processor role alone and is null
    // otherwise.
    struct NodeInfo {
        const Node* Design = nullptr;
        Role What = Role::Dropped;
        const EntryProcessor* Processor = nullptr;
        std::vector<bool> Linked;       // per input pin
        // Value links between processors only. A producer linked twice to the same consumer is
        // listed twice, which does no harm: the ordering walk finds it Done the second time.
        std::vector<size_t> Producers;  // nodes whose values feed this one, in link order
    };

    // Index counts within the node's Inputs or its Outputs, as IsInput says. Places hold indices
    // because m_Nodes reallocates while it grows, which would break a pointer to a NodeInfo.
    struct PinPlace {
        size_t Node;
        size_t Index;
        bool IsInput;
    };

    std::string NoSpaces(std::string_view text)
    {
        std::string result(text);
        std::erase(result, ' ');
        return result;
    }

    // The registry's member name without its direction prefix: "in_Gain" gives "Gain", and a name
    // with neither prefix comes back whole. An index past the end gives an empty name. The view
    // points into the member's own text, so it must not outlive it.
    std::string_view EndpointOf(std::span<const MemberName> members, size_t index)
    {
        if (index >= members.size())
            return {};
        std::string_view name = members[index].Name;
        if (name.starts_with("in_"))
            name.remove_prefix(3);
        else if (name.starts_with("out_"))
            name.remove_prefix(4);
        return name;
    }

    // A handle comes in one of three shapes, tried in this order: a plain integer, an object with
    // a "Value" member, or an object whose "Data" holds two 32-bit halves.
    int64_t HandleOf(const ValueView& value)
    {
        if (value.IsInt64() || value.IsInt32())
            return value.GetWithConversion<int64_t>();
        const ValueView handle = value["Value"];
        if (!handle.IsVoid())
            return handle.GetWithConversion<int64_t>();
        const ValueView data = value["Data"];
        // The low half comes first. Going through uint32_t keeps a negative half from spreading
        // its sign over the upper bits: halves -1 and 0 give 4294967295, and halves 1 and 2 give
        // 8589934593.
        const auto low = uint32_t(data[0u].GetInt32()), high = uint32_t(data[1u].GetInt32());
        return int64_t(uint64_t(low) | (uint64_t(high) << 32));
    }

    float SampleOf(const ValueView& value)
    {
        if (!value.IsObject())
            return value.GetWithConversion<float>();
        // The integer holds the float's bit pattern, not its amount, so it is copied byte for
        // byte: a stored 1065353216 becomes 1.0f, where a conversion would give about a billion.
        const int32_t bits = value["Data"][0u].GetInt32();
        float sample = 0.0f;
        std::memcpy(&sample, &bits, sizeof(sample));
        return sample;
    }

    // One element in the form the processor's input reads.
    Value RuntimeElement(int pinType, const ValueView& value)
    {
        switch (ESGPinType(pinType)) {
        case ESGPinType::Audio: return Value(SampleOf(value));
        case ESGPinType::Enum: return value.IsObject() ? Value(value["Value"].GetInt32()) : Value(value.GetWithConversion<int32_t>());
        case ESGPinType::AudioAsset: return Value(HandleOf(value));
        default: return Value(value);
        }
    }

    // The pin type of an array names the type of its elements, so each element is converted by
    // itself. An empty array stays an empty array.
    Value RuntimeValue(const Pin& pin)
    {
        const ValueView value = pin.Value.GetView();
        if (!value.IsArray())
            return RuntimeElement(pin.GetType(), value);
        Value array = GraphValue::CreateEmptyArray();
        for (uint32_t i = 0; i < value.Size(); ++i)
            array.AddArrayElement(RuntimeElement(pin.GetType(), value[i]));
        return array;
    }

    // Serves a single Run: the lists only grow, and Run moves the problems out at its end. The
    // asset is held by reference and the file name as a view, so both must outlive the object.
    class Compile {
    public:
        Compile(const SoundGraphAsset& asset, std::string_view fileName) : m_Asset(asset), m_File(fileName) {}

        CompileResult Run()
        {
            Ref<Prototype> prototype = Ref<Prototype>::Create();
            prototype->DebugName = std::filesystem::path(std::string(m_File)).stem().string();
            // The order is fixed by what each step leaves behind: links need the roles and the pin
            // map, CheckEnds needs m_PlayLinked from the links, Order needs the Producers and
            // AddProcessor needs the Linked flags.
            ClassifyNodes();
            ReadLinks(*prototype);
            CheckEnds();
            AddEndpoints(*prototype);
            // Done even when problems are already known, so that one compile also reports loops
            // and inputs left without a value.
            for (size_t node : Order())
                AddProcessor(*prototype, node);
            CompileResult result;
            result.Problems = std::move(m_Problems);
            if (result.Problems.empty())
                result.Compiled = prototype;
            return result;
        }

    private:
        template <typename... Args>
        void Problem(fmt::format_string<Args...> format, Args&&... args)
        {
            m_Problems.push_back(fmt::format("Sound graph '{}': {}", m_File, fmt::format(format, std::forward<Args>(args)...)));
        }

        static std::string_view FirstPinName(const Node& node)
        {
            if (!node.Outputs.empty())
                return node.Outputs.front()->Name;
            return node.Inputs.empty() ? std::string_view() : std::string_view(node.Inputs.front()->Name);
        }

        void ClassifyNodes()
        {
            for (const Node* node : m_Asset.Nodes) {
                NodeInfo& info = m_Nodes.emplace_back();
                info.Design = node;
                info.Linked.assign(node->Inputs.size(), false);
                info.What = RoleOf(*node, info);
                for (size_t i = 0; i < node->Inputs.size(); ++i)
                    AddPin(node->Inputs[i], { m_Nodes.size() - 1, i, true });
                for (size_t i = 0; i < node->Outputs.size(); ++i)
                    AddPin(node->Outputs[i], { m_Nodes.size() - 1, i, false });
            }
        }

        Role RoleOf(const Node& node, NodeInfo& info)
        {
            if (node.Type == NodeType::Comment)
                return Role::Dropped;
            // Without spaces "Local Variable" and "LocalVariable" count as the same category. The
            // Base nodes further down are compared exactly as written.
            const std::string category = NoSpaces(node.Category);
            if (category == "Input")
                return Role::GraphInput;
            if (category == "Output") {
                Problem("graph output '{}' is not supported; a sound graph outputs Left and Right", FirstPinName(node));
                return Role::GraphOutput;
            }
            if (category == "LocalVariable")
                return Role::LocalVariable;
            if (node.Category == "Base" && node.Name == "Input Action")
                return Role::InputAction;
            if (node.Category == "Base" && node.Name == "Output Audio")
                return Role::OutputAudio;
            if (node.Category == "Base" && node.Name == "On Finished")
                return Role::OnFinished;
            info.Processor = FindProcessorOfEntry(node.Category, node.Name);
            // The node is dropped and the compile goes on to look for more problems; Connect makes
            // no connection from or to a dropped node.
            if (!info.Processor) {
                Problem("node '{}' ({}) has no processor", node.Name, node.Category);
                return Role::Dropped;
            }
            return Role::Processor;
        }

        void AddPin(const Pin* pin, PinPlace place)
        {
            // A pin with ID 0 cannot be linked. When two pins share an ID the one entered first
            // keeps it, since try_emplace does not overwrite.
            if (pin->ID != 0)
                m_Pins.try_emplace(uint64_t(pin->ID), place);
        }

        const Pin& PinAt(const PinPlace& place) const
        {
            const Node& node = *m_Nodes[place.Node].Design;
            return *(place.IsInput ? node.Inputs : node.Outputs)[place.Index];
        }

        // Only for places on nodes with the Processor role; for the others the Processor pointer
        // is null.
        std::string_view ProcessorEndpoint(const PinPlace& place) const
        {
            const EntryProcessor& processor = *m_Nodes[place.Node].Processor;
            return EndpointOf(place.IsInput ? processor.Inputs : processor.Outputs, place.Index);
        }

        // Links whose ends are not both pins of kept nodes, one output and one input, connect nothing.
        void ReadLinks(Prototype& prototype)
        {
            for (const Link& link : m_Asset.Links) {
                auto start = m_Pins.find(uint64_t(link.StartPinID));
                auto end = m_Pins.find(uint64_t(link.EndPinID));
                if (start == m_Pins.end() || end == m_Pins.end() || start->second.IsInput == end->second.IsInput)
                    continue;
                // A link may be stored with either end first, so the ends are sorted here and
                // Connect can rely on from being an output and to being an input.
                const PinPlace& from = start->second.IsInput ? end->second : start->second;
                const PinPlace& to = start->second.IsInput ? start->second : end->second;
                Connect(prototype, from, to);
            }
        }

        // Picks the connection's Kind from the roles of the two ends and records what the later
        // steps need to know about the link.
        void Connect(Prototype& prototype, const PinPlace& from, const PinPlace& to)
        {
            NodeInfo& source = m_Nodes[from.Node];
            NodeInfo& destination = m_Nodes[to.Node];
            // The source pin alone decides between event and value. Event links add no producer,
            // so nodes may trigger each other in a circle without being reported as a loop.
            const bool isFlow = PinAt(from).GetType() == int(ESGPinType::Flow);
            PrototypeConnection connection;
            connection.SourceNode = source.What == Role::Processor ? source.Design->ID : UUID(0);
            connection.DestinationNode = destination.What == Role::Processor ? destination.Design->ID : UUID(0);

            if (destination.What == Role::LocalVariable) {
                Problem("local variable '{}' is written by a link; sound graphs only read local variables", destination.Design->Name);
                return;
            }
            if (destination.What == Role::Processor) {
                connection.DestinationEndpoint = Identifier(ProcessorEndpoint(to));
                switch (source.What) {
                case Role::Processor:
                    connection.Kind = isFlow ? 1 : 0;
                    connection.SourceEndpoint = Identifier(ProcessorEndpoint(from));
                    if (!isFlow)
                        destination.Producers.push_back(from.Node);
                    break;
                case Role::InputAction:
                    connection.Kind = 3;
                    connection.SourceEndpoint = Identifier(NoSpaces(PinAt(from).Name));
                    m_PlayLinked = true;
                    break;
                case Role::GraphInput:
                case Role::LocalVariable:
                    connection.Kind = source.What == Role::GraphInput ? 2 : 6;
                    connection.SourceEndpoint = Identifier(NoSpaces(PinAt(from).Name));
                    break;
                // Leaves before Linked is set, so the input counts as unlinked and must bring a
                // value of its own.
                default: return;
                }
                destination.Linked[to.Index] = true;
            } else if (source.What == Role::Processor && (destination.What == Role::OutputAudio || destination.What == Role::OnFinished)) {
                connection.Kind = destination.What == Role::OutputAudio ? 4 : 5;
                connection.SourceEndpoint = Identifier(ProcessorEndpoint(from));
                connection.DestinationEndpoint = Identifier(NoSpaces(PinAt(to).Name));
            } else {
                return;
            }
            prototype.Connections.push_back(connection);
        }

        void CheckEnds()
        {
            if (!m_PlayLinked)
                Problem("'Play' of Input Action is not linked");
            // Presence is enough here; an Output Audio node with nothing linked to it passes.
            if (std::none_of(m_Nodes.begin(), m_Nodes.end(), [](const NodeInfo& node) { return node.What == Role::OutputAudio; }))
                Problem("no Output Audio node");
        }

        // Names lose their spaces just as Connect strips those of the pins, so both sides build
        // the same Identifier: "Master Volume" is "MasterVolume" in the endpoint and in each
        // connection to it.
        void AddEndpoints(Prototype& prototype) const
        {
            for (const std::string& name : m_Asset.GraphInputs.GetNames())
                prototype.Inputs.push_back({ Identifier(NoSpaces(name)), m_Asset.GraphInputs.GetValue(name) });
            for (const std::string& name : m_Asset.LocalVariables.GetNames())
                prototype.LocalVariables.push_back({ Identifier(NoSpaces(name)), m_Asset.LocalVariables.GetValue(name) });
            prototype.Outputs = { { Identifier("Left"), Value(0.0f) }, { Identifier("Right"), Value(0.0f) } };
        }

        // Producers of values before their consumers, otherwise document order; a node met again while its
        // own producers are still being walked closes a loop.
        std::vector<size_t> Order()
        {
            // A depth-first walk that emits a node once all its producers are Done. With nodes C,
            // A, B at 0, 1, 2 and links A to B to C, root 0 opens 2, which opens 1, and the order
            // comes out as 1, 2, 0.
            enum : uint8_t { Unvisited, Open, Done };
            std::vector<uint8_t> state(m_Nodes.size(), Unvisited);
            std::vector<size_t> order;
            std::vector<std::pair<size_t, size_t>> stack; // node, next producer
            for (size_t root = 0; root < m_Nodes.size(); ++root) {
                if (m_Nodes[root].What != Role::Processor || state[root] != Unvisited)
                    continue;
                stack.push_back({ root, 0 });
                state[root] = Open;
                while (!stack.empty()) {
                    auto& [node, next] = stack.back();
                    const std::vector<size_t>& producers = m_Nodes[node].Producers;
                    if (next == producers.size()) {
                        state[node] = Done;
                        order.push_back(node);
                        stack.pop_back();
                        continue;
                    }
                    // The counter is advanced before anything is pushed: push_back may move the
                    // stack's storage, after which node and next refer to freed memory.
                    const size_t producer = producers[next++];
                    // The closing link is reported and then passed over, so the walk still ends
                    // and can find further loops.
                    if (state[producer] == Open)
                        ReportLoop(producer, node);
                    else if (state[producer] == Unvisited) {
                        state[producer] = Open;
                        stack.push_back({ producer, 0 });
                    }
                }
            }
            return order;
        }

        void ReportLoop(size_t a, size_t b)
        {
            // Sorting the pair makes a loop met from either side count once. A longer loop is
            // named by the two nodes at its closing link, and a node feeding itself appears as
            // both.
            const std::pair<size_t, size_t> pair = std::minmax(a, b);
            if (std::find(m_Loops.begin(), m_Loops.end(), pair) != m_Loops.end())
                return;
            m_Loops.push_back(pair);
            Problem("nodes '{}' and '{}' feed each other", m_Nodes[pair.first].Design->Name, m_Nodes[pair.second].Design->Name);
        }

        void AddProcessor(Prototype& prototype, size_t index)
        {
            const NodeInfo& info = m_Nodes[index];
            PrototypeNode& node = prototype.Nodes.emplace_back();
            node.TypeID = Identifier(info.Processor->ProcessorName);
            node.ID = info.Design->ID;
            for (size_t i = 0; i < info.Design->Inputs.size(); ++i) {
                const Pin& pin = *info.Design->Inputs[i];
                // Linked inputs get their value from the connection, and Flow pins carry events,
                // so neither takes a default.
                if (info.Linked[i] || pin.GetType() == int(ESGPinType::Flow))
                    continue;
                if (pin.Value.IsVoid()) {
                    Problem("node '{}' input '{}' has no link and no value", info.Design->Name, pin.Name);
                    continue;
                }
                // Pin i and registry member i are taken as the same input, so the registry must
                // list its members in the order of the node's pins.
                node.DefaultValues.push_back({ Identifier(EndpointOf(info.Processor->Inputs, i)), RuntimeValue(pin) });
            }
        }

        const SoundGraphAsset& m_Asset;
        std::string_view m_File;
        std::vector<NodeInfo> m_Nodes;
        std::unordered_map<uint64_t, PinPlace> m_Pins;
        std::vector<std::pair<size_t, size_t>> m_Loops;
        std::vector<std::string> m_Problems;
        bool m_PlayLinked = false;
    };
}

CompileResult CompileDocument(const SoundGraphAsset& asset, std::string_view fileName)
{
    try {
        return Compile(asset, fileName).Run();
    } catch (const std::exception& e) {
        // A stored value of a shape its pin type does not have (the reader lets strings and asset objects by).
        CompileResult result;
        // Worded with the same prefix as Compile::Problem gives, so callers can log both kinds
        // alike. Compiled stays null.
        result.Problems.push_back(fmt::format("Sound graph '{}': {}", fileName, e.what()));
        return result;
    }
}

} // namespace Tovin::SoundGraph
