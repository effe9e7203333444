/*
 * Starts the host against real managed assemblies and checks each way the start can end: success,
 * missing files, a missing framework, an entry point that does not resolve. Starts other than the
 * shared one run in death-test children, so that each begins in a fresh process state and cannot
 * disturb the test program. A child prints the logged messages and the context state to stderr and
 * exits with the HostStatus value; the parent matches both.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Brenn/ManagedFunctions.h"
#include "HostRuntimeSupport.h"
#include "Support/TestSupport.h"

using namespace Brenn;
using namespace Brenn::Testing;
namespace fs = std::filesystem;

namespace {

// Runs in a death-test child: starts a host, prints what it reported to stderr, exits with the status.
[[noreturn]] void StartAndReport(HostInstance& host, HostSettings settings)
{
    const HostStatus status = host.Initialize(std::move(settings));
    for (const std::string& line : GetHostLog().TakeMessages())
        std::fprintf(stderr, "message %s\n", line.c_str());
    std::fprintf(stderr, "context %s\n", host.HostFXRContext ? "open" : "none");
    std::fflush(stderr);
    // Ends the child at once, without destructors or exit handlers, so that the output and the
    // exit code show the start alone. The flush comes first because _Exit need not write out
    // buffered text.
    std::_Exit(int(status));
}

void CopyManagedAssembly(const fs::path& to) { fs::copy_file(ManagedDirectory / "Brenn.Managed.dll", to / "Brenn.Managed.dll"); }

// Renames the entry point GetTypeSize so that the runtime cannot resolve it.
class HostWithoutGetTypeSize : public HostInstance {
public:
    void* LoadManagedFunctionPtr(std::string_view typeName, std::string_view methodName) override
    {
        // Only the one method name changes and the type name stays, so the lookup fails on the
        // method while the other entry points still resolve.
        return HostInstance::LoadManagedFunctionPtr(typeName, methodName == "GetTypeSize" ? "NoSuchGetTypeSize" : methodName);
    }
};

}

TEST(HostStart, GoodDirectoryResolvesEveryEntryPoint)
{
    HostInstance& host = SharedHost();
    EXPECT_NE(host.HostFXRContext, nullptr);
    int resolved = 0;
// Expanded once for each entry in the function list: a filled member is counted, a null one fails
// the test with its managed name. The total below has to change whenever an entry is added or
// removed.
#define COUNT_RESOLVED(member, type, method, signature, neutral)                                                \
    if (g_ManagedFunctions.member)                                                                          \
        ++resolved;                                                                                         \
    else                                                                                                    \
        ADD_FAILURE() << method << " not resolved";
    BRENN_MANAGED_FUNCTIONS(COUNT_RESOLVED)
#undef COUNT_RESOLVED
    EXPECT_EQ(resolved, 54);
    // A good start reports nothing. The log is shared by the whole program, so a test that causes
    // messages on the shared host has to take them before it ends.
    EXPECT_TRUE(GetHostLog().TakeMessages().empty());
}

TEST(HostStart, MissingFilesAndFrameworkFailWithTheirMessages)
{
    Tovin::Testing::TempDirectory empty;
    // With neither file there, the assembly is the one reported, which shows that it is looked for
    // first.
    EXPECT_EXIT({ HostInstance host; StartAndReport(host, LoggedSettings(empty.Path())); }, testing::ExitedWithCode(1),
                "message Error: Failed to find Brenn.Managed.dll\ncontext none\n");

    Tovin::Testing::TempDirectory noConfig;
    CopyManagedAssembly(noConfig.Path());
    // The assembly is now present, so the start gets as far as the missing runtimeconfig.
    EXPECT_EXIT({ HostInstance host; StartAndReport(host, LoggedSettings(noConfig.Path())); }, testing::ExitedWithCode(2),
                "message Error: Failed to find Brenn.Managed.runtimeconfig.json\ncontext none\n");

    Tovin::Testing::TempDirectory future;
    CopyManagedAssembly(future.Path());
    std::ofstream(future.Path() / "Brenn.Managed.runtimeconfig.json")
        << R"({"runtimeOptions":{"tfm":"net99.0","framework":{"name":"Microsoft.NETCore.App","version":"99.0.0"}}})";
    // This ends with status 2 just like the missing runtimeconfig, so only the messages tell the
    // two apart. The runtime's own lines come first, each logged as an error, and the host's
    // summary comes last. The status is printed as a signed number: -2147450730 is 0x80008096.
    EXPECT_EXIT({ HostInstance host; StartAndReport(host, LoggedSettings(future.Path())); }, testing::ExitedWithCode(2),
                "^message Error: You must install or update .NET to run this application.\n"
                ".*message Error: Failed to initialize .NET runtime from Brenn.Managed.runtimeconfig.json "
                "\\(status: -2147450730\\). Ensure a compatible .NET runtime is installed.\ncontext none\n$");
}

TEST(HostStart, WithoutMessageCallbackTheHostPrintsToStandardOutput)
{
    Tovin::Testing::TempDirectory empty;
    // The anchors at both ends make this the whole output: the message appears once, in the
    // default writer's form, and not through the log.
    EXPECT_EXIT(
        {
            dup2(2, 1); // what the default writer prints, where the death test reads
            HostInstance host;
            HostSettings settings;
            settings.Directory = empty.Path().string();
            StartAndReport(host, settings);
        },
        testing::ExitedWithCode(1), "^\\[Brenn\\]\\(Error\\): Failed to find Brenn.Managed.dll\ncontext none\n$");
}

TEST(HostStart, RelativeDirectoryIsTakenFromTheProgramsDirectory)
{
    // The test program sits in the build tree; the DotNet folder next to the player is reached from it.
    const fs::path relative = fs::relative(ManagedDirectory, fs::canonical("/proc/self/exe").parent_path());
    // The path is worked out before the child moves to an empty temporary directory. Resolved from
    // there it would lead to the wrong place, so status 0 shows that the program's own directory
    // was the base.
    EXPECT_EXIT(
        {
            Tovin::Testing::TempDirectory elsewhere;
            Tovin::Testing::ScopedCurrentDirectory cwd(elsewhere.Path());
            HostInstance host;
            StartAndReport(host, LoggedSettings(relative));
        },
        testing::ExitedWithCode(0), "^context open\n$");
}

TEST(HostStartDeathTest, UnresolvableEntryPointStopsTheProcess)
{
    // An entry point that does not resolve is an assertion inside Initialize, not a returned
    // status, so the caller gets no chance to recover.
    EXPECT_DEATH(
        {
            HostWithoutGetTypeSize host;
            host.Initialize(LoggedSettings(ManagedDirectory));
        },
        "\\[Brenn.Native\\]: Assert Failed! Expression: false at Tovin/vendor/Brenn/Brenn.Native/Source/Brenn/"
        "HostInstance.cpp:[0-9]+");
}

TEST(HostStart, FilterZeroSilencesManagedMessagesOnly)
{
    // An empty filter mask blocks the managed warning about the internal call that has no match,
    // while ErrorWriter's text still arrives. The address of counter merely fills the function
    // slot. Exit code 10 marks a failed start, so that it cannot pass for the expected 0.
    EXPECT_EXIT(
        {
            HostInstance host;
            if (host.Initialize(LoggedSettings(ManagedDirectory, MessageLevel{})) != HostStatus::Success)
                std::_Exit(10);
            AssemblyLoadContext context = host.CreateAssemblyLoadContext("Filtered", FixturePath.parent_path().string());
            ManagedAssembly& fixture = context.LoadAssembly(FixturePath.string());
            static int counter = 0;
            fixture.AddInternalCall("Brenn.TestFixture.InternalCalls", "Missing", &counter);
            fixture.UploadInternalCalls();                      // its warning is a managed message
            HostInstance::ErrorWriter("hostfxr says something"); // the host's own
            for (const std::string& line : GetHostLog().TakeMessages())
                std::fprintf(stderr, "message %s\n", line.c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^message Error: hostfxr says something\n$");
}
