#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kav {

struct CursorState;
struct DocumentState;
struct EditorSignals;
struct ScrollState;

// One tool the model may call, as the tool table describes it.
struct ToolParameter {
    std::string name;
    std::string type;
    std::string description;
    bool required = false;
};

struct ToolDefinition {
    std::string name;
    std::string description;
    std::vector<ToolParameter> parameters;
};

// What the agent asks of its tools: the table offered to the model, and one call run (its name and its
// arguments as texts in, the result text out; it may throw). The agent tools fill both at start-up; while
// they are empty the model is offered no tools and a call answers with an error text.
using ToolTable = std::function<std::vector<ToolDefinition>()>;
using ToolRunner = std::function<std::string(const std::string& name, const std::map<std::string, std::string>& arguments,
                                             CursorState& cursor, DocumentState& document, EditorSignals& signals,
                                             ScrollState& scroll)>;

} // namespace Kav
