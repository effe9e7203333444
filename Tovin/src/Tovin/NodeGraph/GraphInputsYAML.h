#pragma once

// The "GraphInputs" map of a graph component block, shared by the animation and robot-controller keys.
// Include from .cpp files only: it brings in yaml-cpp.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Identifier.h"
#include "Tovin/GraphValue/Value.h"

namespace Tovin::GraphInputsYAML {

struct Messages {
    const char* NotFound;   // "{0}": the id
    const char* Unreadable; // "{0}": the id, "{1}": what went wrong
};

// The map of (id, value) in that order. Void values are left out; kinds without a file form are written as 0.
void Write(YAML::Emitter& out, const std::vector<std::pair<uint32_t, GraphValue::ValueView>>& inputs);
// A live graph's inputs in declaration order: any graph with InputWriters (Name) and FindInput.
template <typename Graph>
std::vector<std::pair<uint32_t, GraphValue::ValueView>> InputsOf(Graph& graph)
{
    std::vector<std::pair<uint32_t, GraphValue::ValueView>> inputs;
    for (const auto& writer : graph.InputWriters) {
        if (const GraphValue::ValueView* input = graph.FindInput(writer->Name))
            inputs.emplace_back(writer->Name.GetHash(), *input);
    }
    return inputs;
}
// Reads the map into the graph's inputs (see Read).
template <typename Graph>
void ReadInto(YAML::Node map, Graph& graph, const Messages& messages)
{
    Read(
        map,
        [&](uint32_t id) -> std::optional<GraphValue::ValueView> {
            if (GraphValue::ValueView* input = graph.FindInput(Identifier(id)))
                return *input;
            return std::nullopt;
        },
        messages);
}

// The map kept as text, when no instance took it.
void WriteUnread(YAML::Emitter& out, const std::string& text);
std::string KeepUnread(YAML::Node map);

// Each entry into the input find gives for its id, in the kind the input has (a kind without a file form
// keeps its value). An absent input or an unreadable value is logged; an id that is not a number raises.
void Read(YAML::Node map, const std::function<std::optional<GraphValue::ValueView>(uint32_t)>& find, const Messages& messages);

} // namespace Tovin::GraphInputsYAML
