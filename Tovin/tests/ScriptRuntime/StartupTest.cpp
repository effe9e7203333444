/*
 * Starts the script engine under broken and working .NET set-ups and checks the exit code and
 * standard error of the process. Each start runs in a death test's child, because a failed start
 * ends the process and because hooks, PATH and the engine are process-wide state. Message boxes
 * and opened addresses are replaced by hooks that print, and the log is written out at exit, so
 * one regular expression over standard error can check what the user would have seen and what was
 * logged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "Brenn/HostInstance.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Core/Platform.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptEngineSettings.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// A fixed folder per case: the death test's child re-runs the test and must see the same paths.
std::filesystem::path CaseDirectory(const std::string& name)
{
    // Under the build tree's test output folder: other checkouts may run these cases at the same time, and a
    // death test's child, started again, must find the same folder.
    const char* output = std::getenv("TV_TEST_OUTPUT_DIR");
    // Without the variable the system's temporary folder is the root.
    const std::filesystem::path root = output ? std::filesystem::path(output) : std::filesystem::temp_directory_path();
    std::filesystem::path path = root / "TovinScriptStartup" / name;
    std::filesystem::create_directories(path);
    return path;
}

// Everything logged from here on reaches standard error when the process ends.
void LogToStandardErrorAtExit()
{
    // Allocated once and never deleted, so the capture still exists when the exit handler reads
    // it. Being static also lets the handler do without a lambda capture, which atexit could not
    // accept.
    static LogCapture* s_Capture = new LogCapture();
    std::atexit([] { std::fputs(s_Capture->Text().c_str(), stderr); });
}

// Boxes answer as told and print what they showed; opened addresses are printed.
void AnswerBoxes(int answer)
{
    ScriptEngineHooks& hooks = ScriptEngineHooks::Get();
    // Prints "box <kind> <caption>: <text>", the form the expected patterns rely on. The lengths
    // are passed along because a string_view need not end in a zero.
    hooks.ShowMessageBox = [answer](std::string_view caption, std::string_view text, int kind) {
        std::fprintf(stderr, "box %d %.*s: %.*s\n", kind, int(caption.size()), caption.data(), int(text.size()),
                     text.data());
        return answer;
    };
    hooks.ShellOpen = [](const std::string& address) { std::fprintf(stderr, "open %s\n", address.c_str()); };
}

// Replaces the lookup of the .NET host library and reports failure with a nonzero result, so the
// "NoHostFXR" cases behave the same on machines where .NET is installed.
int32_t NoHostFXR(char*, size_t*, const void*) { return -1; }

void WriteFakeDotnet(const std::filesystem::path& directory, const std::string& body)
{
    const std::filesystem::path program = directory / "dotnet";
    WriteTextFile(program, "#!/bin/sh\n" + body + "\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// One failing start. Name also selects the case's folder, and a name beginning with "Editor" makes
// the start use the real program directory instead of that folder.
struct StartCase {
    const char* Name;
    bool Runtime;
    std::function<void(const std::filesystem::path& directory)> Prepare; // in the child, before Initialize
    int ExitCode;
    std::string Expected; // regular expression over standard error
};

} // namespace

TEST(ScriptEngineStartDeathTest, FailuresShowTheirBoxAndEndTheProcess)
{
    const std::string caption = "Mirel Engine - C# Scripting Engine Initialization Failure";
    const std::filesystem::path managed = ProgramDirectory / "DotNet" / "Brenn.Managed.dll";
    const std::vector<StartCase> cases = {
        {"NoManagedAssembly", true, [](const auto&) { AnswerBoxes(Platform::MessageBoxResultOther); }, 255,
         "box 0 " + caption + ": Could not find Brenn.Managed.dll in directory " +
             (CaseDirectory("NoManagedAssembly") / "DotNet").string() + "\n"},
        {"NoRuntimeConfig", true,
         [&](const std::filesystem::path& directory) {
             std::filesystem::create_directories(directory / "DotNet");
             // Only the DLL is copied, without the files that belong beside it, so the search
             // succeeds and the failure comes from initialising. Overwriting matters because the
             // folder may still be there from an earlier run.
             std::filesystem::copy_file(managed, directory / "DotNet" / "Brenn.Managed.dll",
                                        std::filesystem::copy_options::overwrite_existing);
             AnswerBoxes(Platform::MessageBoxResultOther);
         },
         255, "box 0 " + caption + ": Failed to initialize Brenn.Managed\n"},
        {"PlayerNoHostFXRNo", true,
         [](const auto&) {
             Brenn::HostInstance::s_GetHostFXRPath = &NoHostFXR;
             AnswerBoxes(Platform::MessageBoxResultNo);
         },
         255, "box 1 " + caption + ": Mirel Engine requires the \\.NET 10 Runtime or higher!.*installer\\?\n$"},
        {"PlayerNoHostFXRYes", true,
         [](const auto&) {
             Brenn::HostInstance::s_GetHostFXRPath = &NoHostFXR;
             AnswerBoxes(Platform::MessageBoxResultYes);
         },
         255, "\\.NET 10 Runtime installer\\?\nopen https://dotnet\\.microsoft\\.com/download/dotnet/10\\.0\n$"},
        {"EditorNoHostFXR", false,
         [](const auto&) {
             Brenn::HostInstance::s_GetHostFXRPath = &NoHostFXR;
             AnswerBoxes(Platform::MessageBoxResultNo);
         },
         255, "box 1 " + caption + ": Mirel Engine requires the \\.NET 10 SDK or higher!\n\nThe \\.NET SDK is needed to build and run"},
        {"EditorBlankSDKList", false,
         [](const std::filesystem::path& directory) {
             // The listing succeeds but prints only white space, which must count as having no SDK
             // even though the exit code is 0.
             WriteFakeDotnet(directory, "printf ' \\t\\r\\n'");
             // The case's folder becomes the whole PATH, so the fake program is the only dotnet
             // that can be found there.
             setenv("PATH", directory.c_str(), 1);
             AnswerBoxes(Platform::MessageBoxResultNo);
             LogToStandardErrorAtExit();
         },
         255, "You appear to have the \\.NET Runtime installed, but not the SDK.*"
              "The \\.NET Runtime is installed but no \\.NET SDK was found \\(exit code: 0\\)\\."},
        {"EditorFailingSDKList", false,
         [](const std::filesystem::path& directory) {
             // The output looks like a valid SDK entry, but exit code 3 decides: the list is not
             // accepted.
             WriteFakeDotnet(directory, "echo '10.0.401 [/somewhere]'; exit 3");
             setenv("PATH", directory.c_str(), 1);
             AnswerBoxes(Platform::MessageBoxResultYes);
             LogToStandardErrorAtExit();
         },
         255, "open https://dotnet\\.microsoft\\.com/download/dotnet/10\\.0\n.*\\(exit code: 3\\)\\."},
    };
    for (const StartCase& start : cases) {
        // Adds the case's name to failure messages, since all cases share the one EXPECT_EXIT
        // below.
        SCOPED_TRACE(start.Name);
        const std::filesystem::path directory = CaseDirectory(start.Name);
        // Preparation comes first, so its hooks and PATH are in place when Initialize runs. If
        // Initialize returns, the child leaves with 0 instead of the expected 255 and the case
        // fails.
        EXPECT_EXIT(
            {
                start.Prepare(directory);
                ScriptEngineHooks::Get().ProgramDirectory = directory;
                if (std::string(start.Name).starts_with("Editor"))
                    ScriptEngineHooks::Get().ProgramDirectory = ProgramDirectory;
                Application::SetIsRuntime(start.Runtime);
                ScriptEngine::GetMutable().Initialize();
                std::exit(0);
            },
            testing::ExitedWithCode(start.ExitCode), start.Expected);
    }
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "TovinScriptStartup");
}

TEST(ScriptEngineStartDeathTest, TheSDKCheckRunsOnlyOutsideThePlayer)
{
    // With an empty folder as PATH no dotnet can be started. That is different from a missing SDK:
    // the check is skipped with a warning and the start goes on. The pattern has the two warnings
    // on adjacent lines, so nothing may be logged between them.
    const std::filesystem::path empty = CaseDirectory("NoDotnet");
    EXPECT_EXIT(
        {
            setenv("PATH", empty.c_str(), 1);
            LogToStandardErrorAtExit();
            ScriptEngineHooks::Get().ProgramDirectory = ProgramDirectory;
            Application::SetIsRuntime(false);
            ScriptEngine::GetMutable().Initialize();
            TV_CORE_WARN("start-up went on");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "warning: Failed to run 'dotnet --list-sdks' \\(could not start process\\)\\. Skipping SDK check\\.\n"
        "warning: start-up went on");

    // PATH is left as it is here, so this needs a dotnet on the machine whose first listed SDK
    // version begins with "10.".
    EXPECT_EXIT(
        {
            LogToStandardErrorAtExit();
            ScriptEngineHooks::Get().ProgramDirectory = ProgramDirectory;
            Application::SetIsRuntime(false);
            ScriptEngine::GetMutable().Initialize();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "info: Installed \\.NET SDKs:\n10\\.");

    // The player never starts the check: a dotnet that leaves a mark stays unmarked.
    const std::filesystem::path marking = CaseDirectory("MarkingDotnet");
    WriteFakeDotnet(marking, "touch " + (marking / "ran").string());
    EXPECT_EXIT(
        {
            setenv("PATH", marking.c_str(), 1);
            ScriptEngineHooks::Get().ProgramDirectory = ProgramDirectory;
            Application::SetIsRuntime(true);
            ScriptEngine::GetMutable().Initialize();
            std::exit(std::filesystem::exists(marking / "ran") ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "TovinScriptStartup");
}
