/*
 * Describes to the agent's model the tools it may call, and connects the agent to the Manager that
 * runs them. The table is built once, when a Manager is constructed, and holds for each tool a
 * name, a text for the model and a parameter list. installTools then gives the agent two
 * functions: one hands out the table, the other passes a chosen tool's name and arguments to
 * executeToolCall. The names here are therefore a contract with the code that reads the arguments,
 * and a change on one side needs the same change on the other.
 */
#include "Agent/Tools/ToolTable.h"

#include "Agent/Conversation.h"
#include "Shell/Services.h"

namespace Kav::MCP {

namespace {

// The trailing true marks the parameter as one the model has to supply. The mark is only data in
// the table; nothing here checks a call against it.
ToolParameter Required(const char* name, const char* type, const char* description)
{
    return { name, type, description, true };
}

// Differs from Required in the flag alone. The default that applies when the argument is left out
// is not stored as a value, so it has to be told in the description text and kept equal to the one
// the handler uses.
ToolParameter Optional(const char* name, const char* type, const char* description)
{
    return { name, type, description, false };
}

} // namespace

// Returns a fresh table on each call, in the order of the push_back calls. Most tools name their
// parameters twice, in the prose and in the list, so a parameter added, renamed or given another
// default has to be changed in both places.
std::vector<ToolDefinition> buildToolTable()
{
    std::vector<ToolDefinition> table;
    // FileTools::listFiles answers with bare entry names, not full paths, so the model has to join
    // them to the path it asked for before it can use them in another call.
    table.push_back({ "listFiles", "List files in a directory. Parameter: path (required) - the directory path to list.",
                      { Required("path", "string", "Directory path to list files from") } });
    table.push_back({ "readFile",
                      "Read the contents of a file. Parameters: path (required) - file path to read, start_line (optional) - "
                      "line number to start reading from (1-indexed, default 1), line_count (optional) - number of lines to "
                      "read (default 1000).",
                      { Required("path", "string", "File path to read"),
                        Optional("start_line", "integer", "Line number to start reading from (1-indexed)"),
                        Optional("line_count", "integer", "Number of lines to read") } });
    // One edit at a time, because an edit may stay pending until the user decides on it. A second
    // edit made meanwhile would start from file contents that the first one is still waiting to
    // change.
    table.push_back({ "editFile",
                      "Edit an existing file. IMPORTANT: Only make ONE editFile call at a time, then wait for user to "
                      "accept/reject before making the next edit. Parameters: target_file (required) - file path, "
                      "instructions (required) - what to do, code_edit (required) - the code changes.",
                      { Required("target_file", "string", "The file to edit"),
                        Required("instructions", "string", "What you are doing to the file"),
                        Required("code_edit", "string", "The code changes to make") } });
    // An empty parameter list is how the table says that a tool takes no arguments. The UUIDs it
    // reports are what the entityID parameters of the other tools expect.
    table.push_back({ "listEntities",
                      "List all entities in the current Tovin scene. Returns entity names and UUIDs. No parameters required.",
                      {} });
    // Lets the model see which components and properties an entity really has before it tries to
    // change one with setEntityProperty.
    table.push_back({ "getEntityProperties",
                      "Get all components and properties of a specific entity. Parameter: entityID (required) - the UUID "
                      "of the entity to inspect.",
                      { Required("entityID", "string", "Entity UUID to inspect") } });
    // One tool covers every kind of property, so the value always travels as a string: a vector is
    // written as '1.0 2.0 3.0', a number as '5.0' and an asset as its handle. The long list of
    // settable names is there because the schema cannot tell the model which property belongs to
    // which component; it has to follow what the handler accepts.
    table.push_back(
        { "setEntityProperty",
          "Set a property value for a specific entity component. Parameters (all required): entityID - the entity UUID, "
          "component - the component name (e.g., 'Transform', 'StaticMesh', 'Text', 'MujocoJoint'), property - the "
          "property name (e.g., 'Translation', 'Material', 'TextString', 'Type'), value - the new value as a string "
          "(e.g., '1.0 2.0 3.0' for a vector, or an asset handle for materials and prefabs). Settable properties: Text "
          "component (props: TextString, Color [r g b a], LineSpacing, Kerning, MaxWidth, ScreenSpace, DropShadow, "
          "ShadowDistance, ShadowColor); MujocoBoxCollider, MujocoSphereCollider, MujocoCapsuleCollider, "
          "MujocoCylinderCollider (props: Density, Radius, HalfHeight, Friction, Contype, Conaffinity); "
          "MujocoMeshCollider (props: StaticMesh, Density, Friction, Contype, Conaffinity); MujocoJoint (props: Type "
          "[free/ball/slide/hinge], Position, Axis, Limited, LimitMin, LimitMax, Stiffness, Damping, Armature). For "
          "StaticMesh materials: use property='Material' (or 'Material0', 'Material1') with value=material_handle. For "
          "ScriptComponent fields: use property=field_name with value=asset_handle for Prefab/Material fields.",
          { Required("entityID", "string", "Entity UUID to modify"),
            Required("component", "string", "Component name (e.g., 'Transform', 'RigidBody', 'Camera')"),
            Required("property", "string", "Property name (e.g., 'Translation', 'Rotation', 'Scale', 'Mass')"),
            Required("value", "string", "New value (e.g., '1.0 2.0 3.0' for vectors, '5.0' for numbers)") } });
    // Changes the user's selection in the editor, and with it what getSelectedEntities reports
    // afterwards.
    table.push_back({ "selectEntity",
                      "Select an entity in the Tovin viewport by UUID. This will highlight the entity and show its "
                      "properties in the properties panel. Parameter: entityID (required) - the UUID of the entity to select.",
                      { Required("entityID", "string", "Entity UUID to select") } });
    // Gives the model a way to resolve requests such as "make this one red", where the user points
    // at an entity instead of naming it.
    table.push_back({ "getSelectedEntities",
                      "Get the currently selected entities in the Tovin viewport. Returns a list of entity names and UUIDs "
                      "that are currently selected. No parameters required.",
                      {} });
    // Coordinates are declared as strings here, as in the other tools that take a position, so
    // their handlers have to turn text into numbers. Only the name has to be given; leaving out
    // all three coordinates places the entity at the origin.
    table.push_back({ "createEntity",
                      "Create a new entity in the active Tovin scene. Parameters: name (required) - the name for the new "
                      "entity, x (optional) - X position (default 0), y (optional) - Y position (default 0), z (optional) - "
                      "Z position (default 0).",
                      { Required("name", "string", "Name for the new entity"),
                        Optional("x", "string", "X position (optional, default 0)"),
                        Optional("y", "string", "Y position (optional, default 0)"),
                        Optional("z", "string", "Z position (optional, default 0)") } });
    // The meaning of scriptClassOrMeshHandle depends on componentType: a class name for Script, an
    // asset handle for StaticMesh, a joint type such as hinge for MujocoJoint, and the first text
    // for Text. A component type that needs a new kind of initial value has to be explained in
    // this description as well.
    table.push_back(
        { "addComponent",
          "Add a component to an existing entity. Parameters: entityID (required), componentType (required) - StaticMesh, "
          "Script, PointLight, RigidBody, BoxCollider, Text, MujocoBoxCollider, MujocoSphereCollider, "
          "MujocoCapsuleCollider, MujocoCylinderCollider, MujocoMeshCollider, MujocoJoint, etc., scriptClassOrMeshHandle "
          "(optional) - for Script: script class name; for StaticMesh/MujocoMeshCollider: asset handle; for MujocoJoint: "
          "joint type (free/ball/slide/hinge); for Text: initial text string.",
          { Required("entityID", "string", "Entity UUID to add component to"),
            Required("componentType", "string",
                     "Type of component to add (StaticMesh, Script, PointLight, RigidBody, BoxCollider, SphereCollider, "
                     "CapsuleCollider, Camera, etc.)"),
            Optional("scriptClassOrMeshHandle", "string",
                     "For Script: the script class name (e.g., 'PlayerController'). For StaticMesh/Submesh: the asset "
                     "handle. Optional for other component types.") } });
    // Takes the same componentType names as addComponent, so a type introduced there should be
    // spelled alike here.
    table.push_back({ "removeComponent",
                      "Remove a component from an existing entity. Parameters: entityID (required) - entity UUID, "
                      "componentType (required) - type of component to remove (StaticMesh, Submesh, RigidBody, etc.).",
                      { Required("entityID", "string", "Entity UUID to remove component from"),
                        Required("componentType", "string", "Type of component to remove (StaticMesh, Submesh, RigidBody, etc.)") } });
    // The filter is optional, and without it assets of all types are listed. openScene sends the
    // model here with type 'Scene' to find out which scenes exist.
    table.push_back({ "listAssets",
                      "List all assets in the project (meshes, materials, textures, etc.). Parameters: assetType (optional) "
                      "- filter by asset type (StaticMesh, Material, Texture, etc.).",
                      { Optional("assetType", "string", "Asset type to filter by (optional, e.g., 'StaticMesh', 'Material', 'Texture')") } });
    // The topic words are keys that the model has to repeat exactly, so this list has to agree
    // with the topics the documentation handler knows.
    table.push_back(
        { "getCSharpDocumentation",
          "Get documentation for Tovin's C# scripting API. Use this to learn what classes, methods, and properties are "
          "available when writing C# scripts for the game engine. Call this multiple times with different topics to "
          "learn the full API.",
          { Required("topic", "string",
                     "Documentation topic. For ROBOT tasks: 'Robot' (arm basics, gripper, TaskManager), 'Jenga' (tower "
                     "building), 'Domino' (upright placement). For 2D GAMES: 'GameSetup' (camera/light/board), 'Script' "
                     "(script structure), 'Prefabs' (prefabs/spawning), 'Movement' (collision/math), 'Example' (Space "
                     "Invaders). Reference: 'Input' (keyboard), 'Components' (all component types)") } });
    // Moves only the editor's view; selecting the entity is the separate job of selectEntity.
    table.push_back({ "focusCameraOnEntity",
                      "Focus the editor camera on a specific entity by UUID. The camera will smoothly move to look at the "
                      "entity's position. Parameter: entityID (required) - the UUID of the entity to focus on.",
                      { Required("entityID", "string", "Entity UUID to focus camera on") } });
    // The capitals and the repeated NEVER address the model: they tie the tool to an explicit wish
    // of the user, so that it is not called as a routine check after each task. Softening the text
    // would change when the tool gets called.
    table.push_back({ "captureViewportScreenshot",
                      "Capture a screenshot of the current viewport. WARNING: ONLY use this if the user says words like "
                      "'screenshot', 'show me', 'take a picture', or 'capture the screen'. NEVER use to verify your work. "
                      "NEVER use to 'show' the user what you made. NEVER use after completing tasks. The user can see the "
                      "viewport themselves.",
                      {} });
    // The name serves as the class name, hence the demand for a valid C# identifier:
    // PlayerController will do, 'Player Controller' will not.
    table.push_back({ "createScript",
                      "Create a new C# script file in the project. Parameters: scriptName (required) - the class name for "
                      "the script, namespace (optional) - the namespace (defaults to project namespace).",
                      { Required("scriptName", "string", "Class name for the new script (must be valid C# identifier)"),
                        Optional("namespace", "string", "Namespace for the script (optional, defaults to project namespace)") } });
    // A new or changed script takes effect only after this step, so the usual order is
    // createScript, editFile, buildScriptAssembly and then addComponent with the class name. The
    // last sentence tells the model to repeat a call that fails for a passing reason.
    table.push_back({ "buildScriptAssembly",
                      "Build and reload the C# script assembly. This compiles all C# scripts and reloads them into the "
                      "editor. Use this after creating new scripts or making changes to existing scripts. No parameters "
                      "required. If the error says the resource is not available, re-run it as that can happen occasionally.",
                      {} });
    // Order matters to the model here: the entity has to exist with its components before it is
    // saved. Since it stays linked afterwards, a later change to that one entity also reaches the
    // other instances.
    table.push_back({ "createPrefabFromEntity",
                      "Save an existing entity as a prefab asset. First create an entity with the desired components, then "
                      "call this. The entity becomes a prefab instance linked to the new prefab asset. Prefabs sync "
                      "automatically: modify any instance and changes sync back to the prefab and all other instances! "
                      "Parameters: entityID (required) - the entity UUID, prefabName (required) - the prefab name (will be "
                      "saved as .tprefab).",
                      { Required("entityID", "string", "UUID of the entity to create a prefab from"),
                        Required("prefabName", "string", "Name for the prefab file (will be saved as .tprefab in the Prefabs folder)") } });
    // Replaces the scene that is open, so the description limits it to starting from scratch.
    table.push_back({ "createScene",
                      "Create a new empty scene. This clears the current scene and creates a fresh one. Use this when "
                      "starting a new game or project from scratch. Parameters: sceneName (required) - name for the new scene.",
                      { Required("sceneName", "string", "Name for the new scene") } });
    // The path is relative to the Assets folder, unlike the paths of the file tools, which are
    // resolved against the project directory.
    table.push_back({ "openScene",
                      "Open an existing scene file. Use listAssets with type 'Scene' first to see available scenes. "
                      "Parameters: scenePath (required) - path to the scene file relative to Assets folder (e.g., "
                      "'Scenes/MyScene.tscene').",
                      { Required("scenePath", "string", "Path to the scene file relative to Assets folder (e.g., 'Scenes/MyScene.tscene')") } });
    // A cheap check that the following calls will act on the intended scene, since the entity
    // tools take no scene argument and work on the one that is open.
    table.push_back({ "getCurrentScene",
                      "Get the name and path of the currently open scene. Use this to check which scene is loaded before "
                      "making changes. No parameters required.",
                      {} });
    // The prose shortens three parameters to albedoR/G/B, while the list has to name each one,
    // because the model sends them as separate arguments. Sending only albedoR as 1.0 leaves the
    // others at 0.8 and gives a light red.
    table.push_back({ "createMaterial",
                      "Create a new material asset with specified color and properties. Parameters: materialName (required) "
                      "- name for the material file, albedoR/G/B (optional) - RGB color values 0-1 (default 0.8, 0.8, 0.8), "
                      "metalness (optional) - metallic value 0-1 (default 0.0), roughness (optional) - roughness value 0-1 "
                      "(default 0.5), emission (optional) - emission intensity (default 0.0).",
                      { Required("materialName", "string", "Name for the material file (will be saved as .tmaterial)"),
                        Optional("albedoR", "string", "Red component of albedo color (0-1, default 0.8)"),
                        Optional("albedoG", "string", "Green component of albedo color (0-1, default 0.8)"),
                        Optional("albedoB", "string", "Blue component of albedo color (0-1, default 0.8)"),
                        Optional("metalness", "string", "Metalness value (0-1, default 0.0). Higher = more metallic/reflective"),
                        Optional("roughness", "string", "Roughness value (0-1, default 0.5). Lower = shinier, higher = more matte"),
                        Optional("emission", "string", "Emission intensity (default 0.0). Higher values make the material glow") } });
    // Both arguments are entity UUIDs, so nothing in their type shows a swap; the names and
    // descriptions alone tell the model which one becomes the child.
    table.push_back({ "parentEntity",
                      "Set an entity's parent (add to hierarchy). This makes the child entity a child of the parent entity "
                      "in the scene hierarchy. Parameters: childEntityID (required) - UUID of the entity to parent, "
                      "parentEntityID (required) - UUID of the new parent entity.",
                      { Required("childEntityID", "string", "UUID of the entity to parent (will become a child)"),
                        Required("parentEntityID", "string", "UUID of the new parent entity") } });
    // Needs only the child, because an entity has one parent at most and that parent can be looked
    // up from it.
    table.push_back({ "unparentEntity",
                      "Remove an entity from its parent (move to root level). This removes the entity from its current "
                      "parent and moves it to the scene root. Parameter: entityID (required) - UUID of the entity to unparent.",
                      { Required("entityID", "string", "UUID of the entity to unparent") } });
    // With children A, B and C, moving C to index 0 gives C, A, B. The advice to use a large
    // number for the last place spares the model from counting the children first, and relies on
    // the handler accepting an index beyond the end.
    table.push_back({ "reorderChildEntity",
                      "Reorder a child entity within its parent's children list. Use index 0 to make it first, or a large "
                      "number to make it last. Parameters: parentEntityID (required) - UUID of the parent entity, "
                      "childEntityID (required) - UUID of the child entity to reorder, newIndex (required) - the new "
                      "0-based index position for the child.",
                      { Required("parentEntityID", "string", "UUID of the parent entity"),
                        Required("childEntityID", "string", "UUID of the child entity to reorder"),
                        Required("newIndex", "integer", "New 0-based index position (0 = first, use large number for last)") } });
    // Bundles the work of createEntity, addComponent and createMaterial, which saves the model
    // several round trips for each visible object. The word PREFERRED is there to steer it away
    // from the single steps. Only name and shape have to be given: a bare cube gets position
    // 0,0,0, scale 1,1,1 and colour 0.8,0.8,0.8.
    table.push_back(
        { "createGameObject",
          "Create a complete game object with mesh, material, and optional collider in a SINGLE call. This is the "
          "PREFERRED tool for creating visible objects - use this instead of separate createEntity/addComponent/"
          "createMaterial calls. Parameters: name (required), shape (required), x/y/z (optional, default 0,0,0), "
          "scaleX/scaleY/scaleZ (optional, default 1,1,1), colorR/colorG/colorB (optional, default 0.8,0.8,0.8), "
          "metalness (optional, default 0), roughness (optional, default 0.5), addCollider (optional, default false), "
          "savePrefab (optional) - if provided, saves as prefab (entity becomes linked instance, changes sync "
          "automatically).",
          { Required("name", "string", "Name for the game object/entity"),
            Required("shape", "string", "Primitive shape: cube, sphere, capsule, cylinder, plane, cone, torus"),
            Optional("x", "string", "X position (default 0)"), Optional("y", "string", "Y position (default 0)"),
            Optional("z", "string", "Z position (default 0)"), Optional("scaleX", "string", "X scale (default 1)"),
            Optional("scaleY", "string", "Y scale (default 1)"), Optional("scaleZ", "string", "Z scale (default 1)"),
            Optional("colorR", "string", "Red color component 0-1 (default 0.8)"),
            Optional("colorG", "string", "Green color component 0-1 (default 0.8)"),
            Optional("colorB", "string", "Blue color component 0-1 (default 0.8)"),
            Optional("metalness", "string", "Metalness 0-1 (default 0)"),
            Optional("roughness", "string", "Roughness 0-1 (default 0.5)"),
            Optional("addCollider", "boolean", "Add physics collider appropriate for the shape (default false)"),
            Optional("savePrefab", "string", "If provided, saves as prefab with this name and deletes the entity (optional)") } });
    // Manager::generateModel looks these arguments up by exactly these names, and its fallbacks of
    // 0 for the position and 1.0 for the height are the defaults promised here. Renaming
    // height_meters on one side only would leave the handler without the value the model sent. The
    // sample heights give the model a scale to judge by when the user names none.
    table.push_back(
        { "generateModel",
          "Generate a 3D model from a text prompt OR an image using Tripo AI. Downloads the model, converts to static "
          "mesh, and spawns it in the scene. The model is automatically scaled to the specified height in meters. "
          "Parameters: prompt (text description, ignored if image_path is provided), image_path (optional) - a local "
          "image file for image-to-model generation, x/y/z (optional) - spawn position (default 0,0,0), height_meters "
          "(optional) - the model's height (default 1.0). Examples: a car might be 1.5m tall, a person 1.8m, a house "
          "8m, a coffee cup 0.15m.",
          { Required("prompt", "string", "Text description of the 3D model to generate"),
            Optional("image_path", "string",
                     "Path to a local image file to generate a 3D model from. If provided, image-to-model generation is "
                     "used and the prompt is ignored."),
            Optional("x", "string", "X position to spawn the model in meters (default 0)"),
            Optional("y", "string", "Y position to spawn the model in meters (default 0)"),
            Optional("z", "string", "Z position to spawn the model in meters (default 0)"),
            Optional("height_meters", "string",
                     "Desired height of the model in meters (default 1.0). The model will be uniformly scaled so its "
                     "height matches this value.") } });
    // The path is resolved by FileTools::resolvePath, so an image outside the project directory is
    // refused with an error text before the edit starts.
    table.push_back({ "editImage",
                      "Edit an image using AI (GPT-5 Image). Send an image with a text prompt describing the desired edits. "
                      "The edited image is saved next to the original file. Use this when the user attaches an image and "
                      "asks for visual edits/modifications.",
                      { Required("image_path", "string", "Path to the image file to edit"),
                        Required("prompt", "string", "Description of the edits to make to the image") } });
    return table;
}

// The explorer is fetched once, here, and may be null; generateModel tests it before use. Inside
// the parentheses the names mean the constructor's parameters, not the members they initialise, so
// fetching the explorer does not depend on the order in which the members are declared.
Manager::Manager(Settings& settings, FileServices& fileServices, KavCallbacks& callbacks, AIAgent& agent,
                 EditorEvents& events)
    : tools(buildToolTable()), settings(settings), fileServices(fileServices), callbacks(callbacks), agent(agent),
      events(events), explorer(fileServices.getFileExplorer())
{
}

// Both functions hold the manager by reference, so it has to outlive their use by the agent.
// Calling this again with another manager replaces both, which keeps the offered tools and the
// code that runs them together.
void installTools(AIAgent& agent, Manager& manager)
{
    // Asks the manager each time the agent wants the table, so nothing is copied at installation.
    agent.toolTable = [&manager] { return manager.getTools(); };
    // The editor state comes in with each call and is passed on by reference, so a tool works on
    // the cursor, document and scroll position of that call, and none of them is kept here.
    agent.toolRunner = [&manager](const std::string& name, const Arguments& arguments, CursorState& cursor,
                                  DocumentState& document, EditorSignals& signals, ScrollState& scroll) {
        return manager.executeToolCall(name, arguments, cursor, document, signals, scroll);
    };
}

} // namespace Kav::MCP
