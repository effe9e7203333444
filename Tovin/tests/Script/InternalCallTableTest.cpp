/*
 * Tests the generator that turns a numbered list of script calls into C# and C++ bindings, both
 * through the results built into this program and by running it on small lists written here. The
 * first two tests compare the compiled table, the list and the generated sources as text. The next
 * two go through the shell: RunCommand starts the Python generator or the compiler, and
 * SyntaxCheckCommand borrows the build's own flags for a freshly generated file. The last calls
 * stub functions directly and reads what they log. Every list that must pass holds exactly 555
 * rows, numbered from 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Script/InternalCallTable.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

std::string ReadFile(const std::string& path) { return ReadTextFile(path); }

// The names in the order a pattern's first group finds them.
std::vector<std::string> Names(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> names;
    // The iterator refers to text and pattern without copying them, so both must outlive the loop;
    // temporaries passed by a caller last until the call returns. The default-built iterator marks
    // the end, so text without a match gives an empty vector.
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one character after the start of the last hit, so overlapping hits count
    // too: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// Runs a command; its exit status and what it printed.
std::pair<int, std::string> RunCommand(const std::string& command)
{
    // The redirection comes last, so in "cd dir && compiler" it covers the compiler only. It folds
    // standard error into the pipe, where the tests look for error messages.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[512];
    // Everything is read before pclose waits for the command, which could otherwise block on a
    // full pipe. fread gives zero at the end of the output and stops the loop.
    while (size_t read = fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, read);
    // pclose gives a wait status, not the bare exit code: on Linux an exit code of 1 arrives as
    // 256. Compare it with 0 only.
    return {pclose(pipe), output};
}

// Runs the generator's check on a list (and a component list); its exit status and what it wrote to
// standard error.
std::pair<int, std::string> CheckList(const std::filesystem::path& list, const std::filesystem::path& components = {})
{
    // An empty components path leaves the option out altogether, so the list is checked by itself.
    return RunCommand(std::string(TV_PYTHON) + " " + TV_INTERNAL_CALLS_GENERATOR + " --check " + list.string() +
                      (components.empty() ? "" : " --components " + components.string()));
}

// The build's command for the field bodies, made to check the syntax of another file only.
std::string SyntaxCheckCommand(const std::filesystem::path& source)
{
    // The compilation database has one entry per source file, with the full command line, the file
    // and the directory the command runs in.
    const nlohmann::json commands = nlohmann::json::parse(ReadFile(TV_COMPILE_COMMANDS));
    for (const nlohmann::json& entry : commands) {
        const std::string file = entry["file"];
        if (!file.ends_with("/InternalCallFields.g.cpp"))
            continue;
        std::string command = entry["command"];
        // Without an output file the compiler only parses and checks types, so the build's own
        // object file is not overwritten.
        command = std::regex_replace(command, std::regex(R"( -o \S+)"), " -fsyntax-only");
        // The dependency options go too, or the check would write over the build's dependency
        // file. " -c " takes its trailing space with it, so a space is put back to keep the file
        // name apart from the option before it: "-fsyntax-only -c a.cpp" becomes "-fsyntax-only
        // a.cpp".
        command = std::regex_replace(command, std::regex(R"( -MD| -M[TF] \S+| -c )"), " ");
        // The command must spell the path just as the entry's file does: if find gives npos,
        // replace throws std::out_of_range.
        command.replace(command.find(file), file.size(), source.string());
        // Relative include paths in the command hold only from the entry's directory.
        return "cd " + std::string(entry["directory"]) + " && " + command;
    }
    // ADD_FAILURE, unlike a fatal assertion, may be used in a function that returns a value. The
    // test is marked as failed here, and the shell command "false" then gives the caller a nonzero
    // status.
    ADD_FAILURE() << "no command for InternalCallFields.g.cpp in " << TV_COMPILE_COMMANDS;
    return "false";
}

} // namespace

TEST(InternalCallTableTest, HoldsTheListsEntriesInOrder)
{
    const auto table = GetInternalCallTable();
    // The size is asserted first because the fixed indexes below, up to 554, would otherwise read
    // past the end of a shorter table.
    ASSERT_EQ(table.size(), 555u);
    EXPECT_STREQ(table[0].Name, "AnimationComponent_GetInputBool");
    EXPECT_STREQ(table[10].Name, "Application_Quit");
    EXPECT_STREQ(table[106].Name, "Net_Client_Constructor");
    EXPECT_STREQ(table[454].Name, "Net_Server_Constructor");
    EXPECT_STREQ(table[554].Name, "TransformComponent_SetWorldTransformMatrix");
    // A set drops repeats, so a name given twice would bring its size below 555.
    std::set<std::string> distinct;
    for (const InternalCallEntry& entry : table) {
        EXPECT_NE(entry.Function, nullptr) << entry.Name;
        distinct.insert(entry.Name);
    }
    EXPECT_EQ(distinct.size(), 555u);
    // Names alone would not show a row that is paired with the wrong function, so one row is
    // compared by address.
    EXPECT_EQ(table[202].Function, reinterpret_cast<void*>(&InternalCalls::Log_LogMessage));

    // The list, the table and the C# class name the same entries in the same order.
    const std::vector<std::string> listed =
        Names(ReadFile(TV_INTERNAL_CALLS_LIST), std::regex(R"((?:^|\n)\d+ (\w+)\()"));
    const std::string managed = ReadFile(std::string(TV_INTERNAL_CALLS_DIR) + "/InternalCalls.g.cs");
    // The pattern for the list above anchors each number at the start of the text or after a line
    // break, so comment lines and numbers inside a row are not taken for entries. This one stops
    // at the first '>', so a delegate with a nested '>' in its types would be missed.
    const std::vector<std::string> fields = Names(managed, std::regex(R"(delegate\* unmanaged<[^>]*> (\w+);)"));
    // Counting the plain text as well shows that the pattern passed over no delegate.
    EXPECT_EQ(Count(managed, "delegate* unmanaged"), 555u);
    ASSERT_EQ(listed.size(), 555u);
    ASSERT_EQ(fields.size(), 555u);
    // All three sizes are known to be 555 here, so one index serves them all.
    for (size_t i = 0; i < table.size(); i++) {
        EXPECT_EQ(listed[i], table[i].Name) << i;
        EXPECT_EQ(fields[i], table[i].Name) << i;
    }
}

TEST(InternalCallTableTest, GeneratedTypesFollowTheWords)
{
    const std::string managed = ReadFile(std::string(TV_INTERNAL_CALLS_DIR) + "/InternalCalls.g.cs");
    const std::string native = ReadFile(std::string(TV_INTERNAL_CALLS_DIR) + "/InternalCalls.g.h");
    // One call as each side declares it. A C# function pointer names its return type last and C++
    // names it first: "<ulong, uint, int>" takes a ulong and a uint and returns an int, which is
    // int32_t with uint64_t and uint32_t parameters in the header.
    struct Case {
        const char* Managed;
        const char* Native;
    };
    const std::vector<Case> cases = {
        {"<ulong, uint, int> AnimationComponent_GetInputBool;", "int32_t AnimationComponent_GetInputBool(uint64_t entityID, uint32_t inputID);"},
        {"<int, NativeString, void> Log_LogMessage;", "void Log_LogMessage(int32_t level, Brenn::String message);"},
        {"<ulong, int, int> Entity_HasComponent;", "int32_t Entity_HasComponent(uint64_t entityID, int32_t typeID);"},
        {"<ulong, Vector3*, void> TransformComponent_GetTranslation;", "void TransformComponent_GetTranslation(uint64_t entityID, glm::vec3* translation);"},
        {"<ulong, NativeArray> Entity_GetChildren;", "Brenn::InteropArray<uint64_t> Entity_GetChildren(uint64_t entityID);"},
        {"<ScriptShapeQuery*, NativeArray*, int> Physics_OverlapShape;", "int32_t Physics_OverlapShape(ScriptShapeQuery* query, Brenn::InteropArray<ScriptQueryHit>* hits);"},
        {"<uint, Transform*, uint> Audio_PostEventAtLocation;", "uint32_t Audio_PostEventAtLocation(uint32_t command, TransformRecord* location);"},
        {"<uint, ulong, float, float, ulong> Audio_CreateAudioEntity;", "uint64_t Audio_CreateAudioEntity(uint32_t command, uint64_t unused, float volume, float pitch);"},
        {"<ulong, NativeObject> ScriptComponent_GetInstance;", "ObjectRecord ScriptComponent_GetInstance(uint64_t entityID);"},
        {"<ulong, Quaternion*, void> TransformComponent_SetRotationQuat;", "void TransformComponent_SetRotationQuat(uint64_t entityID, glm::quat* rotation);"},
        {"<ulong, ulong, ulong, NativeString, Vector3*, void> Material_SetVector3;",
         "void Material_SetVector3(uint64_t entityID, uint64_t mesh, uint64_t material, Brenn::String uniform, glm::vec3* value);"},
        {"<int, void> SceneRenderer_GTAO_SetHalfRes;", "void SceneRenderer_GTAO_SetHalfRes(int32_t halfRes);"},
    };
    for (const Case& c : cases) {
        // These are plain substring searches, so spacing and parameter names count as well as
        // types. A change in the generator's formatting fails here even when the types still
        // agree.
        EXPECT_NE(managed.find(c.Managed), std::string::npos) << c.Managed;
        EXPECT_NE(native.find(c.Native), std::string::npos) << c.Native;
    }
}

TEST(InternalCallTableTest, TheGeneratorRefusesBrokenLists)
{
    TempDirectory directory;
    std::string good;
    // The generator also refuses a list of the wrong length, so the accepted list needs all 555
    // rows.
    for (int i = 1; i <= 555; i++)
        good += std::to_string(i) + " Group_Call" + std::to_string(i) + "(entity, out vec3* value) -> bool\n";
    const std::filesystem::path goodList = directory.Path() / "good.list";
    // The comment line in front must not be counted as an entry, nor upset the numbering.
    WriteTextFile(goodList, "# a comment\n" + good);
    // The second CheckList runs only on failure, since the streamed message is not evaluated when
    // the expectation holds.
    EXPECT_EQ(CheckList(goodList).first, 0) << CheckList(goodList).second;

    struct Case {
        const char* Name;
        std::string Text;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"UnknownWord", "1 Group_First(vec5* value) -> none\n", "bad.list:1: unknown word 'vec5*'"},
        {"Duplicate", "1 Group_First() -> none\n2 Group_First() -> none\n", "bad.list:2: 'Group_First' given twice"},
        {"OutOfOrder", "1 Group_First() -> none\n3 Group_Third() -> none\n", "bad.list:2: position 3 out of order"},
        {"Count", "1 Group_First() -> none\n", "bad.list: 1 entries, the table has 555"},
        {"FieldShape", "1 Group_SetPair(entity, float a, float b) -> none field TransformComponent.Scale\n",
         "bad.list:1: a field row must be a getter or a setter"},
        {"FieldWithoutEntity", "1 Group_Get(uint64 id) -> float field TransformComponent.Scale\n",
         "bad.list:1: a field row must be a getter or a setter"},
        {"SyncOnGetter", "1 Group_Get(entity, out vec3* v) -> none field TransformComponent.Scale sync\n",
         "bad.list:1: 'sync' on a getter"},
        {"UnknownFlag", "# first\n1 Group_Set(entity, vec3* v) -> none field TransformComponent.Scale fast\n",
         "bad.list:2: unknown field flag 'fast'"},
        {"FieldAndBody", "1 Group_Set(entity, vec3* v) -> none field TransformComponent.Scale [body]\n",
         "bad.list:1: a field row has no [body]"},
        {"TrueWithoutBool", "1 Group_Get(entity, out vec3* v) -> none field TransformComponent.Scale true\n",
         "bad.list:1: 'true' is for a getter through an out pointer that returns bool"},
        {"NotAPath", "1 Group_Get(entity) -> float field transform.Scale\n",
         "bad.list:1: 'transform.Scale' is not a member path of a component"},
        {"RendererWithEntity", "1 SceneRenderer_GetOpacity(entity) -> float field SceneRenderer.Opacity()\n",
         "bad.list:1: a field row must be a getter or a setter"},
        {"LenientRenderer", "1 SceneRenderer_SetOpacity(float o) -> none field SceneRenderer.Opacity() lenient\n",
         "bad.list:1: 'lenient' and 'sync' are for a component's rows"},
    };
    for (const Case& c : cases) {
        // The file name is part of the expected messages, so it must stay "bad.list".
        const std::filesystem::path list = directory.Path() / "bad.list";
        WriteTextFile(list, c.Text);
        const auto [status, output] = CheckList(list);
        EXPECT_NE(status, 0) << c.Name;
        // A nonzero status proves little alone: each of these lists is far shorter than 555 rows
        // and would be refused for that anyway. The message shows that the intended rule was hit.
        EXPECT_NE(output.find(c.Expected), std::string::npos) << c.Name << ": " << output;
    }

    // The component list: one C++ type a line, each once.
    const std::filesystem::path components = directory.Path() / "components.list";
    WriteTextFile(components, "# a comment\nTransformComponent\nTagComponent\n");
    EXPECT_EQ(CheckList(goodList, components).first, 0) << CheckList(goodList, components).second;
    const std::vector<Case> componentCases = {
        {"NotAType", "TransformComponent\nTag Component\n", "components.list:2: not a component type: 'Tag Component'"},
        {"Duplicate", "TagComponent\n\nTagComponent\n", "components.list:3: 'TagComponent' given twice"},
    };
    for (const Case& c : componentCases) {
        WriteTextFile(components, c.Text);
        const auto [status, output] = CheckList(goodList, components);
        EXPECT_NE(status, 0) << c.Name;
        EXPECT_NE(output.find(c.Expected), std::string::npos) << c.Name << ": " << output;
    }
}

// A field row compiles only when its field has the type of the row's word, and the failure names the row.
TEST(InternalCallTableTest, AFieldRowOfTheWrongWordFailsToCompileNamingItsLine)
{
    TempDirectory directory;
    const std::filesystem::path components = directory.Path() / "components.list";
    WriteTextFile(components, "TransformComponent\n");
    struct Case {
        const char* Row;
        bool Compiles;
    };
    // Both rows read the same field and differ in the word: vec3* in the first, float in the
    // second. The row that compiles shows that the borrowed command works, so the failure of the
    // other can be put down to the type.
    for (const Case& c : {Case{"1 Probe_GetScale(entity, out vec3* scale) -> none field TransformComponent.Scale", true},
                          Case{"1 Probe_GetScale(entity) -> float field TransformComponent.Scale", false}}) {
        std::string text = std::string("# fixture\n") + c.Row + "\n";
        // Plain calls fill positions 2 to 555 to reach the length the generator demands.
        for (int i = 2; i <= 555; i++)
            text += std::to_string(i) + " Group_Call" + std::to_string(i) + "() -> none\n";
        // This file name turns up in the expected compiler message below.
        const std::filesystem::path list = directory.Path() / "InternalCalls.list";
        const std::filesystem::path output = directory.Path() / "generated";
        WriteTextFile(list, text);
        const auto [generated, generatorOutput] =
            RunCommand(std::string(TV_PYTHON) + " " + TV_INTERNAL_CALLS_GENERATOR + " " + list.string() + " " +
                output.string() + " --components " + components.string());
        // The generator itself accepts both rows; the wrong word shows up only when the C++ is
        // compiled.
        ASSERT_EQ(generated, 0) << generatorOutput;
        const auto [status, compilerOutput] = RunCommand(SyntaxCheckCommand(output / "InternalCallFields.g.cpp"));
        if (c.Compiles) {
            EXPECT_EQ(status, 0) << compilerOutput;
        } else {
            EXPECT_NE(status, 0);
            EXPECT_NE(compilerOutput.find("InternalCalls.list:2: field TransformComponent.Scale is not float"),
                      std::string::npos)
                << compilerOutput;
        }
    }
}

TEST(InternalCallTableTest, AStubReportsItselfOnceAndReturnsItsDefault)
{
    LogCapture log;
    glm::vec3 untouched(1.0f, 2.0f, 3.0f);
    // Called twice with the same arguments: the second call must add nothing to the log, and
    // neither may write through the out pointer.
    InternalCalls::CommandManager_GetDatasetMotionPosW(1, 0, 0, 0, &untouched);
    InternalCalls::CommandManager_GetDatasetMotionPosW(1, 0, 0, 0, &untouched);
    EXPECT_EQ(untouched, glm::vec3(1.0f, 2.0f, 3.0f));
    glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
    InternalCalls::CommandManager_GetDatasetMotionQuatW(1, 0, 0, 0, &turn);
    EXPECT_EQ(turn, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The default depends on the return type: a null string, an empty array, or zero for a number.
    EXPECT_TRUE(InternalCalls::TextComponent_GetText(1).IsNull());
    EXPECT_EQ(InternalCalls::TileRendererComponent_GetMaterialIDs(1).Length(), 0);
    EXPECT_EQ(InternalCalls::CameraComponent_GetVerticalFOV(1), 0.0f);
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, "[Scripting] Internal call CommandManager_GetDatasetMotionPosW is not available yet"), 1u) << text;
    EXPECT_EQ(Count(text, "Internal call CommandManager_GetDatasetMotionQuatW is not available yet"), 1u) << text;
    // Six calls reach five different stubs, and the repeated one reports once, which makes five
    // errors.
    EXPECT_EQ(Count(text, "error: "), 5u) << text;
}
