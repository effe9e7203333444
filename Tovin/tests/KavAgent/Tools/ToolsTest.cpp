/*
 * Checks the agent's tool table and the tools that need no network reply: reading, listing and
 * creating files, the scene hooks and the C# documentation. Calls go through Call into the same
 * toolRunner that the agent uses, with arguments passed as strings by name, and each result is
 * compared as text, since failures also come back as ordinary results. The file tools work on a
 * temporary project directory that Write fills. Scene tools reach the callbacks a test has set,
 * and a missing callback has its own error text.
 */
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Agent/Tools/Docs.h"
#include "Agent/Tools/ToolTable.h"
#include "../AgentFixtures.h"

namespace Kav::Testing {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class ToolsTest : public ::testing::Test {
protected:
    AgentFixture fixture;

    std::string Call(const std::string& name, const MCP::Arguments& arguments = {})
    {
        // The runner takes the editor's cursor, document, signals and scroll for every tool,
        // including those that have no use for a document.
        return fixture.agent->toolRunner(name, arguments, fixture.cursor, fixture.document, fixture.signals,
                                         fixture.scroll);
    }

    void Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = fixture.project / relative;
        // Lets a test name a nested file without first making its directories.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Refusals name the resolved project directory, which can differ from the fixture's path when
    // a parent directory is a symlink.
    std::string Root() const { return fs::weakly_canonical(fixture.project).string(); }
};

std::string Lines(int count)
{
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "line " + std::to_string(line) + "\n";
    return text;
}

} // namespace

TEST_F(ToolsTest, TheTableOffersTwentyEightDistinctToolsWithValidSchemas)
{
    // The count, the first and the last name pin the table's extent, so adding or removing a tool
    // means changing this test as well.
    const std::vector<ToolDefinition> tools = fixture.agent->toolTable();
    ASSERT_EQ(tools.size(), 28u);
    EXPECT_EQ(tools.front().name, "listFiles");
    EXPECT_EQ(tools.back().name, "editImage");
    std::set<std::string> names;
    // insert() reports false in second when the name is already there, which makes a duplicate
    // fail with its name.
    for (const ToolDefinition& tool : tools)
        EXPECT_TRUE(names.insert(tool.name).second) << tool.name;

    // The same tools are checked again in the form in which they are sent with a request.
    const json payload = fixture.agent->buildRequestPayload(fixture.context.settings, *fixture.context.getFileServices());
    ASSERT_EQ(payload["tools"].size(), 28u);
    for (const json& tool : payload["tools"]) {
        const json& schema = tool["function"]["parameters"];
        EXPECT_EQ(schema["type"], "object");
        ASSERT_TRUE(schema["properties"].is_object());
        ASSERT_TRUE(schema["required"].is_array());
        for (const auto& [name, property] : schema["properties"].items()) {
            const std::string type = property["type"];
            EXPECT_TRUE(type == "string" || type == "integer" || type == "boolean") << name;
        }
        // A required name that is missing from the properties would ask for an argument that the
        // schema never describes.
        for (const json& required : schema["required"])
            EXPECT_TRUE(schema["properties"].contains(required.get<std::string>()));
    }
    // A tool without parameters must still send an empty object and an empty array; a default json
    // value would be null instead.
    const json& none = payload["tools"][3]["function"]["parameters"];
    EXPECT_EQ(none["properties"], json::object());
    EXPECT_EQ(none["required"], json::array());
}

TEST_F(ToolsTest, MissingArgumentsAndUnknownNamesGiveTheirTexts)
{
    // Names match by exact case, and a call that lacks a required argument gets the same "Unknown
    // tool" text as a wrong name. An argument that is present but malformed gets its own message,
    // and so does the empty newIndex.
    const struct {
        const char* tool;
        MCP::Arguments arguments;
        const char* expected;
    } cases[] = {
        { "noSuchTool", {}, "Unknown tool: noSuchTool" },
        { "ReadFile", { { "path", "a" } }, "Unknown tool: ReadFile" },
        { "readFile", {}, "Unknown tool: readFile" },
        { "editFile", { { "target_file", "a" } }, "Unknown tool: editFile" },
        { "readFile", { { "path", "a" }, { "start_line", "x" } }, "ERROR: Invalid start_line parameter, must be an integer" },
        { "readFile", { { "path", "a" }, { "line_count", "x" } }, "ERROR: Invalid line_count parameter, must be an integer" },
        { "reorderChildEntity", { { "parentEntityID", "1" }, { "childEntityID", "2" }, { "newIndex", "" } },
          "ERROR: Invalid newIndex parameter, must be an integer" },
        { "generateModel", {}, "Error: prompt parameter is required (unless image_path is provided)" },
        { "generateModel", { { "image_path", "" } }, "Error: prompt parameter is required (unless image_path is provided)" },
        { "editImage", { { "image_path", "a.png" } }, "Error: image_path and prompt are required" },
        { "listEntities", {}, "ERROR: listEntities callback not available (no active scene)" },
        { "createMaterial", { { "materialName", "m" } }, "ERROR: createMaterial callback not available" },
        { "setEntityProperty", { { "entityID", "1" } },
          "ERROR: Missing required parameters (entityID, component, property, value)" },
        { "getCSharpDocumentation", {},
          "ERROR: Missing topic parameter. Available topics: Robot, Jenga, Domino, GameSetup, Script, Prefabs, Movement, "
          "Example, Input, Components" },
    };
    // With both hooks set, the generateModel cases are about the missing prompt and not about a
    // missing hook. The generic lambdas fit either signature.
    fixture.context.callbacks.spawnModel = [](auto&&...) { return std::string(); };
    fixture.context.callbacks.spawnPointCloud = [](auto&&...) { return std::string(); };
    for (const auto& test : cases)
        EXPECT_EQ(Call(test.tool, test.arguments), test.expected) << test.tool;
}

TEST_F(ToolsTest, HooksReceiveConvertedArguments)
{
    std::vector<std::string> calls;
    char buffer[512];
    // Only some of the parameters are written down: x, scaleX and colorR stand for the numbers,
    // followed by the flag and the prefab name.
    fixture.context.callbacks.createGameObject = [&](const std::string& name, const std::string& shape, float x, float,
                                                     float, float scaleX, float, float, float colorR, float, float, float,
                                                     float, bool collider, const std::string& prefab) {
        // Floats print with six decimals and the flag as 0 or 1. An empty prefab leaves a trailing
        // space, which the checks on the last three characters rely on.
        std::snprintf(buffer, sizeof buffer, "%s %s %f %f %f %d %s", name.c_str(), shape.c_str(), x, scaleX, colorR,
                      collider, prefab.c_str());
        calls.push_back(buffer);
        return std::string("made");
    };
    fixture.context.callbacks.addComponent = [&](const std::string&, const std::string&, const std::string& extra) {
        calls.push_back(extra);
        return std::string("added");
    };
    // Subscribed before the first call and checked after the build, which returns an error: a
    // failed build doesn't keep the event from having been raised.
    bool projectChanged = false;
    fixture.context.events.projectChanged.subscribe([&] { projectChanged = true; });
    fixture.context.callbacks.buildScriptAssembly = [] { return std::string("ERROR: build failed"); };

    // "1.5abc" is read up to the first character that doesn't fit and gives 1.5, while "none" has
    // no number at all and leaves the default red of 0.8.
    EXPECT_EQ(Call("createGameObject", { { "name", "Box" }, { "shape", "cube" }, { "x", "1.5abc" }, { "scaleX", "2.5" },
                                         { "colorR", "none" }, { "addCollider", "yes" } }),
              "made");
    // "1" and "true" switch the collider on, as "yes" does above; "TRUE" and "no" leave it off, so
    // the words are case-sensitive.
    for (const char* flag : { "1", "true", "TRUE", "no" })
        Call("createGameObject", { { "name", "B" }, { "shape", "s" }, { "addCollider", flag } });
    // The first name is present although empty, so it wins over meshHandle and the hook gets "".
    // The second call leaves it out, and "m" is passed instead.
    Call("addComponent", { { "entityID", "1" }, { "componentType", "Script" }, { "scriptClassOrMeshHandle", "" },
                           { "meshHandle", "m" } });
    Call("addComponent", { { "entityID", "1" }, { "componentType", "StaticMesh" }, { "meshHandle", "m" } });
    EXPECT_EQ(Call("buildScriptAssembly"), "ERROR: build failed");
    EXPECT_TRUE(projectChanged);

    // One object, four flags and two components make seven. The count is asserted first because
    // the lines below index the vector.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0], "Box cube 1.500000 2.500000 0.800000 1 ");
    EXPECT_EQ(calls[1].substr(calls[1].size() - 3), " 1 ");
    EXPECT_EQ(calls[2].substr(calls[2].size() - 3), " 1 ");
    EXPECT_EQ(calls[3].substr(calls[3].size() - 3), " 0 ");
    EXPECT_EQ(calls[4].substr(calls[4].size() - 3), " 0 ");
    EXPECT_EQ(calls[5], "");
    EXPECT_EQ(calls[6], "m");
}

TEST_F(ToolsTest, ExceptionsOfAHookBecomeTheResult)
{
    // The runner turns the exception into a result text, so a failing hook doesn't unwind into the
    // caller.
    fixture.context.callbacks.listEntities = []() -> std::string { throw std::runtime_error("scene gone"); };
    EXPECT_EQ(Call("listEntities"), "Exception during tool execution: scene gone");
}

TEST_F(ToolsTest, ReadFileGivesWindowsOfLines)
{
    // Ten plain lines for the windows, Windows line endings for the stripping of "\r", and a
    // 600-character line for the length limit.
    Write("ten.txt", Lines(10));
    Write("three.txt", "a\r\nb\r\nc\r\n");
    Write("long.txt", std::string(600, 'x') + "\nshort\n");
    const struct {
        const char* path;
        const char* start;
        const char* count;
        std::string expected;
    } cases[] = {
        { "ten.txt", "", "", Lines(10) + "... [end of file reached at line 10]" },
        { "ten.txt", "2", "3", "line 2\nline 3\nline 4\n... [read lines 2-4]" },
        { "ten.txt", "9", "2", "line 9\nline 10\n... [read lines 9-10]" },
        { "ten.txt", "0", "", "ERROR: start_line must be >= 1" },
        { "ten.txt", "1", "0", "ERROR: line_count must be >= 1" },
        { "three.txt", "4", "", "... [end of file reached at line 3]" },
        { "three.txt", "5", "", "ERROR: File only has 3 lines, cannot start at line 5" },
        { "three.txt", "2", "1", "b\n... [read lines 2-2]" },
        { "long.txt", "1", "1", std::string(500, 'x') + "... [truncated]\n... [read lines 1-1]" },
        { "missing.txt", "", "", "ERROR: File 'missing.txt' does not exist." },
        { ".", "", "", "ERROR: '.' is not a regular file." },
    };
    for (const auto& test : cases)
        EXPECT_EQ(Call("readFile", { { "path", test.path }, { "start_line", test.start }, { "line_count", test.count } }),
                  test.expected)
            << test.path << " " << test.start << " " << test.count;
}

TEST_F(ToolsTest, ListAndCreateInsideTheProject)
{
    fs::create_directories(fixture.project / "empty");
    Write("full/a.txt", "");
    fs::create_directories(fixture.project / "full" / "sub");
    EXPECT_EQ(Call("listFiles", { { "path", "empty" } }), "Files in empty:\nDIRECTORY_EMPTY\n");
    EXPECT_EQ(Call("listFiles", { { "path", "gone" } }), "Files in gone:\nDIRECTORY_NOT_FOUND\n");
    EXPECT_EQ(Call("listFiles", { { "path", "full/a.txt" } }), "Files in full/a.txt:\nNOT_A_DIRECTORY\n");
    // The newlines on both sides make each search match a whole line of the listing, and the order
    // of the entries stays open.
    const std::string listing = Call("listFiles", { { "path", "full" } });
    EXPECT_NE(listing.find("\na.txt\n"), std::string::npos);
    EXPECT_NE(listing.find("\nsub\n"), std::string::npos);

    // The parents x and x/y don't exist yet, so the tool has to create them along with the empty
    // file.
    EXPECT_EQ(Call("createFile", { { "path", "x/y/z.txt" } }), "File created successfully: x/y/z.txt");
    EXPECT_EQ(fs::file_size(fixture.project / "x/y/z.txt"), 0u);
    // An existing file is refused and not emptied; existing folders are refused in the same way
    // below.
    EXPECT_EQ(Call("createFile", { { "path", "full/a.txt" } }), "Failed to create file: full/a.txt");
    EXPECT_EQ(Call("createFolder", { { "path", "new/dir" } }), "Folder created successfully: new/dir");
    EXPECT_EQ(Call("createFolder", { { "path", "new/dir" } }), "Failed to create folder: new/dir");
}

TEST_F(ToolsTest, PathsOutsideTheProjectAndCredentialsAreRefused)
{
    const fs::path outside = fixture.projectParent.Path() / "outside.txt";
    std::ofstream(outside) << "secret";
    // Both links lie inside the project but lead out of it, so a check on the path's text alone
    // would let them through.
    fs::create_symlink(outside, fixture.project / "link.txt");
    fs::create_directory_symlink(fixture.projectParent.Path(), fixture.project / "up");
    // This file is inside the project, which shows that it is refused for its name and not for its
    // place.
    Write("tripo_key.json", "{\"key\":\"k\"}");
    const auto outsideLine = [&](const std::string& path) {
        return "ERROR: '" + path + "' is outside the project directory; the agent may use only files inside '" + Root() + "'.";
    };
    // Covers parent steps, absolute and home paths, a link to a file, a link to a directory, and a
    // path that climbs out through a folder that doesn't exist. The message repeats each path as
    // it was given.
    for (const char* path : { "../outside.txt", "/etc/passwd", "~/x", "link.txt", "up/outside.txt", "sub/../../outside.txt" })
        EXPECT_EQ(Call("readFile", { { "path", path } }), outsideLine(path)) << path;
    EXPECT_EQ(Call("readFile", { { "path", "tripo_key.json" } }),
              "ERROR: 'tripo_key.json' holds credentials; the agent may not read it.");
    // Listing puts the refusal under its usual heading instead of returning it alone.
    EXPECT_EQ(Call("listFiles", { { "path", ".." } }), "Files in ..:\n" + outsideLine("..") + "\n");
    EXPECT_EQ(Call("createFile", { { "path", "../made.txt" } }), outsideLine("../made.txt"));
    // The error text alone wouldn't prove that nothing was created outside.
    EXPECT_FALSE(fs::exists(fixture.projectParent.Path() / "made.txt"));
    EXPECT_EQ(Call("editImage", { { "image_path", "/etc/passwd" }, { "prompt", "p" } }), outsideLine("/etc/passwd"));
    // An absolute path is accepted when it lies inside the project: the answer is that the file
    // doesn't exist, not that it is outside.
    EXPECT_EQ(Call("readFile", { { "path", fixture.project.string() + "/inside.txt" } }),
              "ERROR: File '" + fixture.project.string() + "/inside.txt' does not exist.");
}

TEST(AgentDocsTest, TopicsMatchTheirNamesAndAliasesOnly)
{
    // An empty topic gives the list of topics.
    const std::string index = MCP::getDocumentation("");
    EXPECT_TRUE(index.starts_with("\n# C# DOCUMENTATION TOPICS"));
    const struct {
        const char* topic;
        const char* heading;
    } cases[] = {
        { "Robot", "# ROBOT PICK AND PLACE" }, { "robot", "# ROBOT PICK AND PLACE" }, { "piper", "# ROBOT PICK AND PLACE" },
        { "setup", "# GAME SETUP" },           { "scene", "# PREFABS" },             { "entity", "# C# SCRIPT BASICS" },
        { "math", "# MOVEMENT & COLLISION" },  { "RobotExample", "# DOMINO LINE" },  { "jengatower", "# JENGA TOWER" },
        { "Input", "# INPUT" },                { "components", "# COMPONENTS" },     { "SpaceInvaders", "# COMPLETE SPACE" },
        { "ROBOT", "# C# DOCUMENTATION" },     { "Robots", "# C# DOCUMENTATION" },   { "Setup", "# C# DOCUMENTATION" },
    };
    // The last three cases match nothing and fall back to the index: "robot" is known but "ROBOT"
    // and "Robots" aren't, and the alias "setup" works only in lower case. "RobotExample" leads to
    // the domino page, so a topic is compared as a whole and not by its beginning.
    for (const auto& test : cases)
        EXPECT_TRUE(MCP::getDocumentation(test.topic).starts_with(std::string("\n") + test.heading)) << test.topic;
}

} // namespace Kav::Testing
