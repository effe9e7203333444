/*
 * Turns one tool call, a name and a map of texts, into one result text. executeToolCall logs the
 * name and guards runTool, which compares the name with the known tools in turn, checks and parses
 * the arguments where needed and hands over to FileTools, to a hook in the callbacks or to the
 * documentation texts. Failures travel the same way as results: a missing argument, an unset hook
 * and a thrown std::exception come back as text.
 */
#include <exception>
#include <stdexcept>

#include "Agent/Tools/Arguments.h"
#include "Agent/Tools/Docs.h"
#include "Agent/Tools/FileTools.h"
#include "Agent/Tools/ToolTable.h"
#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Files/FileExplorer.h"
#include "Shell/KavCallbacks.h"

namespace Kav::MCP {

namespace {

constexpr const char* Tag = "MCP";

// Short names for the readers in Arguments.h. `auto` takes a function's address here, which
// compiles only while each of the three has a single overload.
constexpr auto Has = HasArgument;
constexpr auto Text = ArgumentText;
constexpr auto Decimal = ArgumentDecimal;

// Whole-number reader that reports failure instead of falling back, so the caller can answer with
// an error. stoi takes the leading number: "12abc" gives 12 and "3.7" gives 3, while "", "abc" and
// "99999999999" return false and leave `value` as it was.
bool Integer(const std::string& text, int32_t& value)
{
    try {
        value = std::stoi(text);
        return true;
    } catch (const std::logic_error&) {
        return false;
    }
}

// The match is exact and lower-case: an absent key, "True" or "on" leaves the flag off without an
// error.
bool Flag(const Arguments& arguments, const char* key)
{
    const std::string value = Text(arguments, key);
    return value == "true" || value == "1" || value == "yes";
}

// Answer for an unset hook that puts it down to the lack of an active scene; NotAvailable below
// leaves the cause open.
std::string NoScene(const char* tool) { return std::string("ERROR: ") + tool + " callback not available (no active scene)"; }
std::string NotAvailable(const char* tool) { return std::string("ERROR: ") + tool + " callback not available"; }

// The check spares only the write: callers have already joined their text when they get here.
void Trace(const std::string& text)
{
    if (KavLog::isEnabled())
        KavLog::write(0, Tag, text);
}

} // namespace

// Outer guard of a call: a std::exception thrown by a file operation or a hook becomes the result
// text, so the caller need not tell it from an ordinary answer. Exceptions of other types pass
// through.
std::string Manager::executeToolCall(const std::string& name, const Arguments& arguments, CursorState& cursor,
                                     DocumentState& document, EditorSignals& signals, ScrollState& scroll)
{
    if (KavLog::isEnabled())
        KavLog::write(1, Tag, "Executing tool: " + name);
    try {
        return runTool(name, arguments, cursor, document, signals, scroll);
    } catch (const std::exception& exception) {
        return std::string("Exception during tool execution: ") + exception.what();
    }
}

// A chain of exact comparisons in which each branch returns, so at most one tool runs. Required
// arguments are tested before the hook, so a missing one is reported even while the hook is unset.
// A new tool needs its branch ahead of the final return.
std::string Manager::runTool(const std::string& name, const Arguments& args, CursorState& cursor,
                             DocumentState& document, EditorSignals& signals, ScrollState& scroll)
{
    // Serves two cases: a name that matches no branch, and a file tool called without a required
    // argument, so readFile without a path also answers "Unknown tool: readFile".
    const std::string unknown = "Unknown tool: " + name;
    // Made afresh for each call, so a changed workspace root takes effect with the next one.
    // Without an explorer the root is an empty string.
    FileTools files(settings, fileServices, agent, events, explorer ? explorer->getWorkspaceRoot() : std::string());
    KavCallbacks& hooks = callbacks;

    if (name == "listFiles") {
        if (!Has(args, "path"))
            return unknown;
        const std::string path = Text(args, "path");
        // The heading repeats the path as it was given; a folder without entries yields the
        // heading alone.
        std::string result = "Files in " + path + ":\n";
        for (const std::string& entry : files.listFiles(path))
            result += entry + "\n";
        return result;
    }
    if (name == "createFile" || name == "createFolder") {
        if (!Has(args, "path"))
            return unknown;
        const std::string path = Text(args, "path");
        std::string error;
        // Resolved first for the sake of the reason: an empty result means the path was not
        // accepted, and `error` says why, whereas createFile and createDirectory report only
        // success or failure. Both receive the path as given, not the resolved one.
        if (files.resolvePath(path, error).empty())
            return error;
        if (name == "createFile")
            return files.createFile(path) ? "File created successfully: " + path : "Failed to create file: " + path;
        return files.createDirectory(path) ? "Folder created successfully: " + path : "Failed to create folder: " + path;
    }
    if (name == "readFile") {
        if (!Has(args, "path"))
            return unknown;
        // The defaults hold for an absent or empty text, so start_line "200" alone reads with
        // start 200 and count 1000. Any integer, 0 and negatives included, is passed on to
        // readFile.
        int32_t start = 1;
        int32_t count = 1000;
        if (!Text(args, "start_line").empty() && !Integer(Text(args, "start_line"), start))
            return "ERROR: Invalid start_line parameter, must be an integer";
        if (!Text(args, "line_count").empty() && !Integer(Text(args, "line_count"), count))
            return "ERROR: Invalid line_count parameter, must be an integer";
        return files.readFile(Text(args, "path"), start, count);
    }
    if (name == "editFile") {
        if (!Has(args, "target_file") || !Has(args, "instructions") || !Has(args, "code_edit"))
            return unknown;
        // The one tool that uses the cursor, document, signals and scroll parameters; the other
        // branches ignore them.
        return files.editFile(Text(args, "target_file"), Text(args, "instructions"), Text(args, "code_edit"), cursor,
                              document, signals, scroll);
    }
    if (name == "listEntities")
        return hooks.listEntities ? hooks.listEntities() : NoScene("listEntities");
    if (name == "getEntityProperties") {
        if (!Has(args, "entityID"))
            return "ERROR: Missing entityID parameter";
        return hooks.getEntityProperties ? hooks.getEntityProperties(Text(args, "entityID")) : NoScene("getEntityProperties");
    }
    if (name == "setEntityProperty") {
        // Presence is enough: an empty `value` passes, so a property can be set to an empty text.
        if (!Has(args, "entityID") || !Has(args, "component") || !Has(args, "property") || !Has(args, "value"))
            return "ERROR: Missing required parameters (entityID, component, property, value)";
        if (!hooks.setEntityProperty)
            return NoScene("setEntityProperty");
        return hooks.setEntityProperty(Text(args, "entityID"), Text(args, "component"), Text(args, "property"),
                                       Text(args, "value"));
    }
    if (name == "selectEntity") {
        if (!Has(args, "entityID"))
            return "ERROR: Missing entityID parameter";
        return hooks.selectEntity ? hooks.selectEntity(Text(args, "entityID")) : NoScene("selectEntity");
    }
    if (name == "getSelectedEntities")
        return hooks.getSelectedEntities ? hooks.getSelectedEntities() : NoScene("getSelectedEntities");
    if (name == "createEntity") {
        if (!Has(args, "name"))
            return "ERROR: Missing name parameter";
        if (!hooks.createEntity)
            return NoScene("createEntity");
        // An omitted or unreadable coordinate counts as 0, so a name alone asks for position (0,
        // 0, 0).
        return hooks.createEntity(Text(args, "name"), Decimal(args, "x", 0), Decimal(args, "y", 0), Decimal(args, "z", 0));
    }
    if (name == "addComponent") {
        if (!Has(args, "entityID") || !Has(args, "componentType"))
            return "ERROR: Missing entityID or componentType parameter";
        if (!hooks.addComponent)
            return NoScene("addComponent");
        // The hook's third argument comes from one of two keys. scriptClassOrMeshHandle wins
        // whenever it is present, even with an empty value; otherwise meshHandle is read, which
        // gives "" when that is absent too.
        const std::string extra = Has(args, "scriptClassOrMeshHandle") ? Text(args, "scriptClassOrMeshHandle")
                                                                       : Text(args, "meshHandle");
        return hooks.addComponent(Text(args, "entityID"), Text(args, "componentType"), extra);
    }
    if (name == "removeComponent") {
        if (!Has(args, "entityID") || !Has(args, "componentType"))
            return "ERROR: Missing entityID or componentType parameter";
        if (!hooks.removeComponent)
            return NoScene("removeComponent");
        return hooks.removeComponent(Text(args, "entityID"), Text(args, "componentType"));
    }
    // The filter is optional here and in refreshAssets: without assetType the hook receives "".
    if (name == "listAssets")
        return hooks.listAssets ? hooks.listAssets(Text(args, "assetType")) : NotAvailable("listAssets");
    if (name == "refreshAssets")
        return hooks.refreshAssets ? hooks.refreshAssets(Text(args, "assetType")) : NotAvailable("refreshAssets");
    if (name == "getCSharpDocumentation") {
        // The topic list is a hand-written copy of the names getDocumentation knows and must be
        // kept in step with it. Only an absent key ends here; an unknown topic is answered with
        // the index text.
        if (!Has(args, "topic"))
            return "ERROR: Missing topic parameter. Available topics: Robot, Jenga, Domino, GameSetup, Script, Prefabs, "
                   "Movement, Example, Input, Components";
        return getDocumentation(Text(args, "topic"));
    }
    if (name == "focusCameraOnEntity") {
        if (!Has(args, "entityID"))
            return "ERROR: Missing entityID parameter";
        return hooks.focusCameraOnEntity ? hooks.focusCameraOnEntity(Text(args, "entityID")) : NoScene("focusCameraOnEntity");
    }
    if (name == "captureViewportScreenshot")
        return hooks.captureViewportScreenshot ? hooks.captureViewportScreenshot() : NotAvailable("captureViewportScreenshot");
    if (name == "createScript") {
        if (!Has(args, "scriptName"))
            return "ERROR: Missing scriptName parameter";
        return hooks.createScript ? hooks.createScript(Text(args, "scriptName"), Text(args, "namespace"))
                                  : NotAvailable("createScript");
    }
    if (name == "buildScriptAssembly") {
        if (!hooks.buildScriptAssembly)
            return NotAvailable("buildScriptAssembly");
        // The result is held back so that projectChanged goes out after the build hook has
        // returned and before the caller sees the text. It is emitted whatever the text says; only
        // an exception from the hook skips it.
        const std::string result = hooks.buildScriptAssembly();
        events.projectChanged.emit();
        return result;
    }
    if (name == "createPrefabFromEntity") {
        if (!Has(args, "entityID"))
            return "ERROR: Missing entityID parameter";
        if (!Has(args, "prefabName"))
            return "ERROR: Missing prefabName parameter";
        return hooks.createPrefabFromEntity ? hooks.createPrefabFromEntity(Text(args, "entityID"), Text(args, "prefabName"))
                                            : NotAvailable("createPrefabFromEntity");
    }
    if (name == "createScene") {
        if (!Has(args, "sceneName"))
            return "ERROR: Missing sceneName parameter";
        return hooks.createScene ? hooks.createScene(Text(args, "sceneName")) : NotAvailable("createScene");
    }
    if (name == "openScene") {
        if (!Has(args, "scenePath"))
            return "ERROR: Missing scenePath parameter";
        if (!hooks.openScene)
            return NotAvailable("openScene");
        // Traced on both sides of the hook: with logging on, a log that ends at this line points
        // to a hook that threw or did not return.
        Trace("Calling openScene with scenePath: " + Text(args, "scenePath"));
        const std::string result = hooks.openScene(Text(args, "scenePath"));
        Trace("openScene returned: " + result);
        return result;
    }
    if (name == "getCurrentScene") {
        if (!hooks.getCurrentScene)
            return NotAvailable("getCurrentScene");
        Trace("Calling getCurrentScene");
        const std::string result = hooks.getCurrentScene();
        Trace("getCurrentScene returned: " + result);
        return result;
    }
    if (name == "createMaterial") {
        if (!Has(args, "materialName"))
            return "ERROR: Missing materialName parameter";
        // With no optional values the material is light grey at 0.8 per channel, non-metallic, of
        // medium roughness and without emission. An unreadable number falls back to the same
        // defaults without an error.
        const float r = Decimal(args, "albedoR", 0.8f), g = Decimal(args, "albedoG", 0.8f), b = Decimal(args, "albedoB", 0.8f);
        const float metalness = Decimal(args, "metalness", 0), roughness = Decimal(args, "roughness", 0.5f);
        const float emission = Decimal(args, "emission", 0);
        if (!hooks.createMaterial)
            return NotAvailable("createMaterial");
        return hooks.createMaterial(Text(args, "materialName"), r, g, b, metalness, roughness, emission);
    }
    if (name == "parentEntity") {
        if (!Has(args, "childEntityID"))
            return "ERROR: Missing childEntityID parameter";
        if (!Has(args, "parentEntityID"))
            return "ERROR: Missing parentEntityID parameter";
        return hooks.parentEntity ? hooks.parentEntity(Text(args, "childEntityID"), Text(args, "parentEntityID"))
                                  : NotAvailable("parentEntity");
    }
    if (name == "unparentEntity") {
        if (!Has(args, "entityID"))
            return "ERROR: Missing entityID parameter";
        return hooks.unparentEntity ? hooks.unparentEntity(Text(args, "entityID")) : NotAvailable("unparentEntity");
    }
    if (name == "reorderChildEntity") {
        if (!Has(args, "parentEntityID"))
            return "ERROR: Missing parentEntityID parameter";
        if (!Has(args, "childEntityID"))
            return "ERROR: Missing childEntityID parameter";
        if (!Has(args, "newIndex"))
            return "ERROR: Missing newIndex parameter";
        int32_t index = 0;
        // Unlike the decimals, an unreadable index is refused: a silent fallback to 0 would stand
        // for a real position among the children.
        if (!Integer(Text(args, "newIndex"), index))
            return "ERROR: Invalid newIndex parameter, must be an integer";
        return hooks.reorderChildEntity
                   ? hooks.reorderChildEntity(Text(args, "parentEntityID"), Text(args, "childEntityID"), index)
                   : NotAvailable("reorderChildEntity");
    }
    if (name == "createGameObject") {
        if (!Has(args, "name"))
            return "ERROR: Missing name parameter";
        if (!Has(args, "shape"))
            return "ERROR: Missing shape parameter";
        // The Prefabs text in Docs.cpp tells the model these same defaults (position 0, scale 1,
        // colour 0.8, metalness 0, roughness 0.5, no collider), so a change belongs in both
        // places.
        const float x = Decimal(args, "x", 0), y = Decimal(args, "y", 0), z = Decimal(args, "z", 0);
        const float sx = Decimal(args, "scaleX", 1), sy = Decimal(args, "scaleY", 1), sz = Decimal(args, "scaleZ", 1);
        const float r = Decimal(args, "colorR", 0.8f), g = Decimal(args, "colorG", 0.8f), b = Decimal(args, "colorB", 0.8f);
        const float metalness = Decimal(args, "metalness", 0), roughness = Decimal(args, "roughness", 0.5f);
        const bool collider = Flag(args, "addCollider");
        if (!hooks.createGameObject)
            return NotAvailable("createGameObject");
        // Eleven floats go in by position, so two swapped ones would still compile. An absent
        // savePrefab is passed as "".
        return hooks.createGameObject(Text(args, "name"), Text(args, "shape"), x, y, z, sx, sy, sz, r, g, b, metalness,
                                      roughness, collider, Text(args, "savePrefab"));
    }
    // No argument is checked here; the whole map is handed on.
    if (name == "generateModel")
        return generateModel(files, args);
    if (name == "editImage") {
        if (!Has(args, "image_path") || !Has(args, "prompt"))
            return "Error: image_path and prompt are required";
        return editImage(files, Text(args, "image_path"), Text(args, "prompt"));
    }
    // Reached when no branch matched; a name that differs only in case ends here too.
    return unknown;
}

} // namespace Kav::MCP
