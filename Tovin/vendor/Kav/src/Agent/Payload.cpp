/*
 * Turns the conversation, the settings and the tool table into the JSON body of a chat request.
 * buildRequestPayload joins the model parameters with the lists from buildMessagesJson and
 * buildToolsJson. The message list opens with a system prompt that is rebuilt on each call, so a
 * changed rules file or open file takes effect with the next request. The stored messages are read
 * under messagesMutex, which buildMessagesJson takes itself.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Agent/Conversation.h"
#include "Files/FileExplorer.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    using json = nlohmann::json;

    // Ends with a blank line, so the project and open-file lines that buildSystemPrompt appends
    // start on a line of their own.
    constexpr const char* BasePrompt =
        "You are Mirel Agent, an AI assistant integrated into the Tovin game engine editor. You have access to tools "
        "for creating entities, scripts, prefabs, materials, and modifying the scene.\n"
        "\n"
        "WHEN MAKING A GAME, follow these steps IN ORDER:\n"
        "1. Call createScene to create a fresh scene for the game.\n"
        "2. Read the documentation with getCSharpDocumentation: the topics Robot, Jenga and Domino for robot tasks; "
        "GameSetup, Script, Prefabs, Movement and Example for games.\n"
        "3. Create the game objects with createGameObject, which creates the entity, its mesh and its material in one "
        "call.\n"
        "4. Create the game script and assign the prefabs.\n"
        "\n"
        "Key behaviors:\n"
        "- Use createGameObject for every visible object, for example createGameObject(name='Player', shape='cube', "
        "colorR=0, colorG=1, colorB=0, savePrefab='P_Player').\n"
        "- Camera and light positions differ between top-down and side-view games: read the 'GameSetup' documentation.\n"
        "- For simple games use one script that handles everything.\n"
        "- Always assign prefab fields with setEntityProperty after creating the prefabs.\n"
        "- Complete tasks fully; never leave steps for the user.\n"
        "\n"
        "Robot tasks:\n"
        "- For simple robot tasks (pick up a cube, move an object, grab something) always read the Jenga and Domino "
        "documentation first with getCSharpDocumentation: they show how to control robot arms, grip objects, move to "
        "positions and handle pick-and-place.\n"
        "- The Jenga documentation shows picking up and stacking blocks, the Domino documentation robot movement and "
        "object placement; use them as the reference for any manipulation task.\n"
        "\n"
        "Project structure rules:\n"
        "- Never edit .csproj files directly. The project configuration is defined in premake5.lua at the project "
        "root: edit premake5.lua and use buildScriptAssembly to regenerate.\n"
        "- Script source locations vary per project (for example Assets/Scripts/Source or "
        "Assets/Scripts/Client/Source). The authoritative source directory is found by reading premake5.lua with "
        "readFile and looking for the 'files' block that contains 'Source/**.cs'.\n"
        "\n";

    // The text speaks of the open file as "shown above", so it has to be appended after that line.
    constexpr const char* ClosingBlock =
        "\n"
        "IMPORTANT - Which script to edit:\n"
        "- The 'Current open file in text editor' shown above is just what the user has open for viewing. Do NOT "
        "assume this is the script you should edit.\n"
        "- When asked to modify robot behavior or game logic, FIRST find the correct script by checking the "
        "robot/entity's ScriptComponent properties (use getEntityProperties on the robot entity). The ScriptComponent "
        "will tell you which .cs file is actually attached.\n"
        "- Only edit the 'current open file' if the user explicitly says 'edit this script' or 'edit the open file'.\n"
        "\n";

    // Marks an image message's tool_call_id as holding a question instead of a call id.
    // appendToolResult in Request.cpp writes the same prefix as a literal, so the two must change
    // together.
    constexpr std::string_view ScreenshotPrompt = "SCREENSHOT_PROMPT:";

    // The whole text of the rules file, or "" when it is missing, unreadable or empty.
    std::string ReadRules(const std::filesystem::path& path)
    {
        // With an error_code the check does not throw; a filesystem error counts as having no
        // rules.
        std::error_code error;
        if (!std::filesystem::exists(path, error) || error)
            return {};
        std::ifstream stream(path, std::ios::binary);
        if (!stream)
            return {};
        std::stringstream text;
        // An empty file inserts no characters, which sets failbit on the string stream, but str()
        // still returns "".
        text << stream.rdbuf();
        return text.str();
    }

    void AddReasoning(json& element, const Message& message)
    {
        // The key is left out altogether for other roles and for empty reasoning, rather than sent
        // as an empty string.
        if (message.role == "assistant" && !message.reasoning.empty())
            element["reasoning"] = message.reasoning;
    }
}

json AIAgent::buildRequestPayload(Settings& settingsRef, FileServices& services)
{
    const std::string model = settingsRef.getAgentModel();
    json payload = json::object();
    payload["model"] = model;
    payload["temperature"] = 0.7;
    payload["max_tokens"] = 16000;
    payload["messages"] = buildMessagesJson(services);
    // A request without tools carries no tool choice either: services refuse a choice among nothing.
    json tools = buildToolsJson();
    if (!tools.empty()) {
        payload["tools"] = std::move(tools);
        payload["tool_choice"] = "auto";
    }
    // The shape of the reasoning option depends on the model's prefix: "openai/x" sends {"effort":
    // "medium"}, "anthropic/x" sends {"max_tokens": 8000}, which stays below the 16000 set above,
    // and a model with none of the four prefixes sends no such key.
    if (model.starts_with("anthropic/") || model.starts_with("google/gemini"))
        payload["reasoning"] = { { "max_tokens", 8000 } };
    else if (model.starts_with("openai/") || model.starts_with("x-ai/"))
        payload["reasoning"] = { { "effort", "medium" } };
    return payload;
}

json AIAgent::buildMessagesJson(FileServices& services)
{
    json list = json::array();
    list.push_back({ { "role", "system" }, { "content", buildSystemPrompt(services) } });
    // Taken only after the system prompt is built, so this method does not hold the lock while the
    // rules file is read.
    std::lock_guard lock(messagesMutex);
    for (const Message& message : messages) {
        // Hidden tool results must still be sent, because a chat service expects an answer to each
        // tool call of an assistant message. Screenshots are stored hidden too, yet the model has
        // to see them.
        if (message.hide_message && message.role != "tool" && !message.isImage)
            continue;
        list.push_back(buildMessageContent(message));
    }
    return list;
}

// The first matching shape wins: tool result, message with tool calls, image, then plain text. The
// tool case comes first because it alone uses tool_call_id as a real call id.
json AIAgent::buildMessageContent(const Message& message)
{
    json element = json::object();
    element["role"] = message.role;
    if (message.role == "tool") {
        element["content"] = message.text;
        if (!message.tool_call_id.empty())
            element["tool_call_id"] = message.tool_call_id;
        return element;
    }
    // A message without calls holds a null here, which the array test rejects. The calls go back
    // as stored, so their ids still match the tool_call_id of the tool messages that follow.
    if (message.tool_calls.is_array() && !message.tool_calls.empty()) {
        element["content"] = message.text;
        element["tool_calls"] = message.tool_calls;
        AddReasoning(element, message);
        return element;
    }
    if (message.isImage) {
        // Content becomes an array of parts. A tool_call_id of "SCREENSHOT_PROMPT:What is this?"
        // gives a text part "What is this?" followed by the picture; without the prefix the
        // picture stands alone.
        json parts = json::array();
        if (message.tool_call_id.starts_with(ScreenshotPrompt))
            parts.push_back({ { "type", "text" }, { "text", message.tool_call_id.substr(ScreenshotPrompt.size()) } });
        parts.push_back({ { "type", "image_url" }, { "image_url", { { "url", "data:image/png;base64," + message.text } } } });
        element["content"] = std::move(parts);
        return element;
    }
    // An attached image travels as a path in the text, not as picture data: "hi" with "a.png"
    // becomes "hi", a line break and "[attached_image_path: a.png]".
    element["content"] = message.attachedImagePath.empty()
                             ? message.text
                             : message.text + "\n[attached_image_path: " + message.attachedImagePath + "]";
    AddReasoning(element, message);
    return element;
}

json AIAgent::buildToolsJson()
{
    json tools = json::array();
    // Without an installed table the result is an empty array, and buildRequestPayload then leaves
    // out both tool keys.
    if (!toolTable)
        return tools;
    for (const ToolDefinition& tool : toolTable()) {
        // Created explicitly as object and array, so a tool without parameters yields {} and []
        // instead of null. One required parameter "path" yields a "path" entry in properties and
        // ["path"] in required.
        json properties = json::object();
        json required = json::array();
        for (const ToolParameter& parameter : tool.parameters) {
            properties[parameter.name] = { { "type", parameter.type }, { "description", parameter.description } };
            if (parameter.required)
                required.push_back(parameter.name);
        }
        tools.push_back({ { "type", "function" },
                          { "function",
                            { { "name", tool.name },
                              { "description", tool.description },
                              { "parameters", { { "type", "object" }, { "properties", properties }, { "required", required } } } } } });
    }
    return tools;
}

std::string AIAgent::buildSystemPrompt(FileServices& services)
{
    // Without a file explorer both paths stay empty, and the prompt is just the two fixed blocks.
    FileExplorer* files = services.getFileExplorer();
    const std::string project = files ? files->getWorkspaceRoot() : std::string();
    const std::string openFile = files ? files->getCurrentFilePath() : std::string();
    std::string prompt = BasePrompt;
    // For "/work/Game" the rules are read from "/work/agent-rules.txt", for "/work/Game/" from
    // "/work/Game/agent-rules.txt".
    if (!project.empty()) {
        prompt += "Current project directory: " + project + "\n";
        // The rules sit beside the project directory; a path that ends with a separator names the directory itself.
        const std::string rules = ReadRules(std::filesystem::path(project).parent_path() / "agent-rules.txt");
        if (!rules.empty())
            prompt += "\nPROJECT-SPECIFIC RULES:\n" + rules + "\n";
    }
    if (!openFile.empty())
        prompt += "Current open file in text editor: " + openFile + "\n";
    prompt += ClosingBlock;
    return prompt;
}

} // namespace Kav
