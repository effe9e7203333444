/*
 * Runs real child processes, mostly small shell scripts, through the process helper. StartProcess
 * gives an id, or zero on failure; reads, writes and signals use that id until a wait returns the
 * result, which also ends the tracking. Output bytes go either to an explicit read or to the
 * waiter, never to both. The tests rely on a POSIX shell, and several on /proc.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "Support/TestSupport.h"
#include "Tovin/Core/ProcessHelper.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // Everything in the script is one argument after -c. Arguments a test appends later become $0,
    // $1 and so on inside the script. The bare name "sh" is looked up through PATH.
    ProcessInfo Shell(const std::string& script, bool redirectOutput = true)
    {
        ProcessInfo info;
        info.FilePath = "sh";
        info.Arguments = { "-c", script };
        info.RedirectOutput = redirectOutput;
        return info;
    }

    // The iterator holds a descriptor of its own while it counts. That adds the same amount to
    // each call, so only the difference between two counts means anything.
    size_t OpenDescriptorCount()
    {
        size_t count = 0;
        for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            count++;
        return count;
    }

    // Sets an environment variable for one scope.
    class ScopedEnvironment {
    public:
        // Only the pointer to the name is kept, so the name must outlive the object. The old value
        // is copied, because setenv may invalidate what getenv returned.
        ScopedEnvironment(const char* name, const char* value) : m_Name(name)
        {
            if (const char* old = std::getenv(name))
                m_Old = old;
            setenv(name, value, 1);
        }
        ~ScopedEnvironment()
        {
            if (m_Old.empty())
                unsetenv(m_Name);
            else
                setenv(m_Name, m_Old.c_str(), 1);
        }

    private:
        const char* m_Name;
        std::string m_Old;
    };
}

TEST(ProcessHelperTest, CollectsExitCodeAndAllOutput)
{
    UUID id = ProcessHelper::StartProcess(Shell("echo out; echo err >&2; exit 3"));
    // Zero is the id of a failed start, so nothing after this would make sense with it.
    ASSERT_NE(uint64_t(id), 0u);
    ProcessResult result = ProcessHelper::WaitForProcess(id);
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(result.Output, "out\nerr\n"); // standard error shares the output pipe

    // Far more than one pipe buffer (64 KiB) and one read chunk.
    result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(Shell("head -c 300000 /dev/zero")));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, std::string(300000, '\0'));

    // Without redirection there is no pipe to collect from, and the result's output stays empty
    // although the script printed something.
    result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(Shell("echo unseen", false)));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "");

    // $$ is the shell's own pid, so the child dies from signal 9. Death by a signal is reported as
    // 128 plus its number, here 137, as shells do.
    result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(Shell("kill -9 $$")));
    EXPECT_EQ(result.ExitCode, 128 + 9);
}

TEST(ProcessHelperTest, WriteThenCloseInputThenWaitTwice)
{
    ProcessInfo info;
    info.FilePath = "cat";
    info.RedirectInput = true;
    info.RedirectOutput = true;
    UUID id = ProcessHelper::StartProcess(info);
    ASSERT_NE(uint64_t(id), 0u);

    std::string text = "through the pipe\n";
    EXPECT_TRUE(ProcessHelper::WriteProcess(id, text.data(), text.size()));
    char echoed[64] = {};
    // cat writes back what it gets, so this read waits for the 17 bytes of the text. It takes them
    // out of the pipe, which is why the wait below finds no output left.
    uint32_t count = ProcessHelper::ReadProcess(id, echoed, sizeof(echoed));
    EXPECT_EQ(std::string(echoed, count), text);

    // Closing the input is the end of file that lets cat finish with code 0. The id stays valid
    // for reading and waiting, but writes now fail.
    ProcessHelper::CloseProcessInput(id);
    EXPECT_FALSE(ProcessHelper::WriteProcess(id, "late", 4));

    ProcessResult result = ProcessHelper::WaitForProcess(id);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "");

    // The first wait removed the id. A second one answers at once with -1 and no output, and reads
    // and writes on the id fail as well.
    ProcessResult again = ProcessHelper::WaitForProcess(id);
    EXPECT_EQ(again.ExitCode, -1);
    EXPECT_EQ(again.Output, "");
    EXPECT_FALSE(ProcessHelper::WriteProcess(id, "x", 1));
    EXPECT_EQ(ProcessHelper::ReadProcess(id, echoed, sizeof(echoed)), 0u);
}

TEST(ProcessHelperTest, WaitClosesAForgottenInput)
{
    ProcessInfo info;
    info.FilePath = "cat";
    info.RedirectInput = true;
    info.RedirectOutput = true;
    UUID id = ProcessHelper::StartProcess(info);
    EXPECT_TRUE(ProcessHelper::WriteProcess(id, "abc", 3));
    ProcessResult result = ProcessHelper::WaitForProcess(id); // would hang if the input stayed open
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "abc");
}

// Writing to a pipe without a reader raises SIGPIPE, whose default action ends the writing
// process. The failure has to come back as false instead, and the child's exit code must still be
// available afterwards.
TEST(ProcessHelperTest, WriteToADeadChildFailsInsteadOfKillingUs)
{
    ProcessInfo info = Shell("exit 0");
    info.RedirectInput = true;
    UUID id = ProcessHelper::StartProcess(info);
    char buffer[16];
    while (ProcessHelper::ReadProcess(id, buffer, sizeof(buffer)) > 0) {
    } // the end of the output: the child is gone
    std::string block(1 << 20, 'x'); // more than the pipe holds, so the write meets the closed end
    EXPECT_FALSE(ProcessHelper::WriteProcess(id, block.data(), block.size()));
    EXPECT_EQ(ProcessHelper::WaitForProcess(id).ExitCode, 0);
}

TEST(ProcessHelperTest, ReaderThreadAndWaiterShareTheOutput)
{
    // More than a pipe holds, so the child is still writing when the waiter starts.
    UUID id = ProcessHelper::StartProcess(Shell("head -c 200000 /dev/zero"));
    // A plain integer is enough: only the reader thread changes it, and this thread looks at it
    // after the join.
    size_t readByThread = 0;
    std::promise<void> firstRead;
    std::thread reader([&] {
        char buffer[1000];
        bool first = true;
        while (uint32_t count = ProcessHelper::ReadProcess(id, buffer, sizeof(buffer))) {
            readByThread += count;
            // The exchange yields true in the first pass only; setting a promise a second time
            // would throw.
            if (std::exchange(first, false))
                firstRead.set_value();
        }
        // If the output ended before any byte arrived, the promise is still fulfilled, so the main
        // thread need not sit out its ten seconds.
        if (first)
            firstRead.set_value();
    });
    // The waiter starts only once the reader is reading.
    ASSERT_EQ(firstRead.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ProcessResult result = ProcessHelper::WaitForProcess(id);
    reader.join();
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_GT(readByThread, 0u);
    // Each byte is taken by exactly one side. How the 200000 bytes split depends on timing, so
    // only the sum is fixed.
    EXPECT_EQ(readByThread + result.Output.size(), 200000u);
}

TEST(ProcessHelperTest, SeparateErrorKeepsTheStreamsApart)
{
    ProcessInfo info = Shell("echo out; echo err >&2; echo more >&2; exit 4");
    info.SeparateError = true;
    UUID id = ProcessHelper::StartProcess(info);
    ASSERT_NE(uint64_t(id), 0u);
    std::string error;
    char buffer[64];
    // This reads standard error to its end before anyone touches standard output. The few bytes of
    // "out" wait in their own pipe meanwhile, so the child is not blocked and the waiter collects
    // them later.
    while (uint32_t count = ProcessHelper::ReadProcessError(id, buffer, sizeof(buffer)))
        error.append(buffer, count);
    EXPECT_EQ(error, "err\nmore\n");
    ProcessResult result = ProcessHelper::WaitForProcess(id);
    EXPECT_EQ(result.ExitCode, 4);
    EXPECT_EQ(result.Output, "out\n");

    // Nobody reads standard error here: the waiter drains it, or the child would block on a full pipe.
    info = Shell("head -c 300000 /dev/zero >&2; echo done");
    info.SeparateError = true;
    result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(info));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "done\n");
}

TEST(ProcessHelperTest, BoundedWaitAndSignal)
{
    // exec replaces the shell with sleep under the same pid, so the signal below reaches the
    // sleeper itself and leaves no grandchild behind.
    UUID id = ProcessHelper::StartProcess(Shell("echo started; exec sleep 30"));
    ASSERT_NE(uint64_t(id), 0u);
    const auto before = std::chrono::steady_clock::now();
    // Running out of time returns an empty optional and leaves the process tracked, so it can
    // still be signalled and waited for.
    EXPECT_FALSE(ProcessHelper::WaitForProcessFor(id, std::chrono::milliseconds(50)).has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));

    EXPECT_TRUE(ProcessHelper::SignalProcess(id, SIGTERM));
    std::optional<ProcessResult> result = ProcessHelper::WaitForProcessFor(id, std::chrono::seconds(10));
    ASSERT_TRUE(result.has_value());
    // SIGTERM is 15, and 128 + 15 = 143. The line printed before the failed first wait is not lost
    // but arrives with this result.
    EXPECT_EQ(result->ExitCode, 143);
    EXPECT_EQ(result->Output, "started\n");

    // The tracking ended with the result: no second result, no signal to a pid that may be reused.
    EXPECT_FALSE(ProcessHelper::WaitForProcessFor(id, std::chrono::milliseconds(0)).has_value());
    EXPECT_FALSE(ProcessHelper::SignalProcess(id, SIGTERM));
    EXPECT_EQ(ProcessHelper::WaitForProcess(id).ExitCode, -1);

    // A grandchild that keeps the output open does not stall the bounded wait once the child is gone.
    id = ProcessHelper::StartProcess(Shell("sleep 5 & exit 7"));
    result = ProcessHelper::WaitForProcessFor(id, std::chrono::seconds(4));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->ExitCode, 7);
}

TEST(ProcessHelperTest, MissingProgramFailsWithoutLeakingDescriptors)
{
    size_t before = OpenDescriptorCount();
    // The first name goes through the PATH search and the second is used as a path. Both must fail
    // in StartProcess itself, not later as an exit code.
    for (const char* program : { "tovin-no-such-program", "/nonexistent/dir/program" }) {
        ProcessInfo info;
        info.FilePath = program;
        info.RedirectInput = true;
        info.RedirectOutput = true;
        EXPECT_EQ(uint64_t(ProcessHelper::StartProcess(info)), 0u) << program;
    }
    // Here the program exists and only the directory is missing, which must fail the start in the
    // same way.
    ProcessInfo badDirectory = Shell("true");
    badDirectory.WorkingDirectory = "/nonexistent/dir";
    EXPECT_EQ(uint64_t(ProcessHelper::StartProcess(badDirectory)), 0u);
    // Equal counts mean that each failed start closed all the pipe ends it had opened.
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(ProcessHelperTest, BareNamesAreNotSearchedInTheCurrentDirectory)
{
    TempDirectory directory;
    std::filesystem::path tool = directory.Path() / "tovin-local-tool";
    WriteTextFile(tool, "#!/bin/sh\necho ran\n");
    // Without the execute permission the start would fail for that reason, and the search rule
    // would go untested.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    ScopedCurrentDirectory current(directory.Path());

    {
        // The list begins with ".", an empty entry and a relative directory. An empty PATH entry
        // traditionally means the current directory, where the tool lies, so a search that
        // honoured either of the first two would find it.
        ScopedEnvironment path("PATH", (std::string(".::relative:") + std::getenv("PATH")).c_str());
        ProcessInfo bare;
        bare.FilePath = "tovin-local-tool";
        EXPECT_EQ(uint64_t(ProcessHelper::StartProcess(bare)), 0u);
    }
    {
        // The same bare name is found once an absolute entry names its directory.
        ScopedEnvironment path("PATH", (directory.Path().string() + ":/usr/bin:/bin").c_str());
        ProcessInfo bare;
        bare.FilePath = "tovin-local-tool";
        bare.RedirectOutput = true;
        EXPECT_EQ(ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(bare)).Output, "ran\n");
    }
    ProcessInfo withDirectory;
    withDirectory.FilePath = "./tovin-local-tool"; // an explicit path is the caller's choice
    withDirectory.RedirectOutput = true;
    EXPECT_EQ(ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(withDirectory)).Output, "ran\n");
}

TEST(ProcessHelperTest, ArgumentsWorkingDirectoryAndDescriptorsOfTheChild)
{
    TempDirectory directory;
    // After -c and the script, the first extra argument is $0 and the second $1. The second holds
    // spaces, a semicolon, a variable and backquotes, and must arrive unchanged, as no shell may
    // parse the argument list on the way.
    ProcessInfo info = Shell("printf '%s|' \"$0\" \"$1\"; pwd");
    info.Arguments.push_back("argv0");
    info.Arguments.push_back("two words; $HOME `id`");
    info.WorkingDirectory = directory.Path();
    ProcessResult result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(info));
    EXPECT_EQ(result.Output, "argv0|two words; $HOME `id`|" + std::filesystem::canonical(directory.Path()).string() + "\n");

    // A descriptor the player left inheritable still does not reach the child.
    int leaked = open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which the child does have; only a higher number
    // can show whether one leaked.
    ASSERT_GE(leaked, 3);
    result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(Shell("test -e /proc/self/fd/" + std::to_string(leaked))));
    close(leaked);
    // test returns 1 when the path does not exist, meaning the descriptor is not open in the
    // child.
    EXPECT_EQ(result.ExitCode, 1);

    ProcessInfo own;
    own.FilePath = "/bin/sh";
    // With this off, the first argument takes the place of the program name. The shell gets no
    // name after its script, so $0 shows that first argument.
    own.PrependFilePath = false;
    own.Arguments = { "custom-name", "-c", "echo $0" };
    own.RedirectOutput = true;
    EXPECT_EQ(ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(own)).Output, "custom-name\n");
}

TEST(ProcessHelperTest, DetachedChildIsUntrackedAndReaped)
{
    TempDirectory directory;
    std::filesystem::path marker = directory.Path() / "marker";
    ProcessInfo info = Shell("echo done > '" + marker.string() + "'", false);
    info.Detached = true;
    // A detached start also returns zero, so the id cannot tell success from failure; the marker
    // file proves that the child ran.
    EXPECT_EQ(uint64_t(ProcessHelper::StartProcess(info)), 0u);

    auto zombieChildren = [] {
        int zombies = 0;
        for (auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string stat = ReadTextFile(entry.path() / "stat");
            // The stat line is the pid, the command name in parentheses, the state and the
            // parent's pid. The name may itself contain spaces or parentheses, as in "12 (a) b) Z
            // 7", so parsing starts after the last one.
            size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int parent = 0;
            if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() && state == 'Z')
                zombies++;
        }
        return zombies;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With no id to wait on, the test polls. Both conditions are needed, since the marker can
    // exist before the finished child is reaped.
    while ((!std::filesystem::exists(marker) || zombieChildren() > 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(ProcessHelperTest, ShellOpenOpensOnlyAddressesAndExistingPathsOnADisplay)
{
    ScopedCore core;
    {
        // Both variables are set to empty text, which counts as having no display, so even a
        // well-formed address is only logged.
        ScopedEnvironment display("DISPLAY", "");
        ScopedEnvironment wayland("WAYLAND_DISPLAY", "");
        ProcessHelper::ShellOpen("https://example.invalid/page");
        EXPECT_NE(core.ReadLog().find("[ProcessHelper] ShellOpen: no display, not opening 'https://example.invalid/page'"),
                  std::string::npos);
    }
    // A display is now named, so the call gets past that check and the target itself is judged.
    // The three look like an option, a file address and a shell command, and each must be refused
    // with the log line.
    ScopedEnvironment display("DISPLAY", ":99");
    for (const char* target : { "--help", "file:///etc/passwd", "missing; touch pwned" }) {
        ProcessHelper::ShellOpen(target);
        EXPECT_NE(core.ReadLog().find(fmt::format("ShellOpen: '{}' is neither an http(s) address nor an existing file or folder", target)),
                  std::string::npos)
            << target;
    }
}
