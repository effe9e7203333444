#pragma once

#include <map>
#include <string>
#include <vector>

#include "Agent/ToolSeam.h"
#include "Agent/Tools/Arguments.h"

namespace Kav {

class AIAgent;
struct CursorState;
struct DocumentState;
struct EditorEvents;
struct EditorSignals;
class FileExplorer;
class FileServices;
struct KavCallbacks;
struct ScrollState;
class Settings;

namespace MCP {

class FileTools;

using ToolParameter = Kav::ToolParameter;
using ToolDefinition = Kav::ToolDefinition;

// The agent's tool layer: the fixed table of tools offered to the model with every request, and the runner of
// the model's calls. The table is built once by the constructor and only read afterwards, from any thread.
class Manager {
public:
    Manager(Settings& settings, FileServices& fileServices, KavCallbacks& callbacks, AIAgent& agent, EditorEvents& events);

    std::vector<ToolDefinition> getTools() const { return tools; }

    // Runs one call and returns its result text; ordinary faults (missing arguments, an unavailable hook) are
    // result texts, a standard exception of a tool becomes "Exception during tool execution: ...".
    std::string executeToolCall(const std::string& name, const Arguments& arguments, CursorState& cursor,
                                DocumentState& document, EditorSignals& signals, ScrollState& scroll);

    std::vector<ToolDefinition> tools;
    Settings& settings;
    FileServices& fileServices;
    KavCallbacks& callbacks;
    AIAgent& agent;
    EditorEvents& events;
    // The explorer, looked up once on the constructing (user-interface) thread; calls read it through copies.
    FileExplorer* explorer = nullptr;

private:
    std::string runTool(const std::string& name, const Arguments& arguments, CursorState& cursor,
                        DocumentState& document, EditorSignals& signals, ScrollState& scroll);
    std::string generateModel(FileTools& files, const Arguments& arguments);
    std::string editImage(FileTools& files, const std::string& imagePath, const std::string& prompt);
};

// The table of the 28 tools, in the order they are offered.
std::vector<ToolDefinition> buildToolTable();

// Fills the agent's tool table and runner from `manager`.
void installTools(AIAgent& agent, Manager& manager);

} // namespace MCP
} // namespace Kav
