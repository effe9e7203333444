/*
 * Runs kavprobe's lsp command on a scratch workspace with one broken C++ file, then reads its
 * standard output. The server must be reported ready first, the error next and the shutdown last.
 * The command starts inside the scratch directory, so child processes that keep their inherited
 * working directory can be counted by ProcessesIn if they are left over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include <sys/wait.h>

#include "Support/TestSupport.h"

namespace Tovin::Testing {
namespace {

// Processes whose working directory is the given one: what the probe started, had it left anything behind.
int ProcessesIn(const std::filesystem::path& directory)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        // An entry without a readable "cwd" gives an empty path and an error code instead of an
        // exception, so it is not counted.
        if (std::filesystem::read_symlink(entry.path() / "cwd", error) == directory)
            count++;
    }
    return count;
}

TEST(KavprobeLspTest, ClangdReportsTheErrorAndIsEndedWithTheProbe)
{
    if (!std::filesystem::exists("/usr/bin/clangd"))
        GTEST_SKIP() << "clangd is not installed at /usr/bin/clangd (scripts/setup installs it)";
    TempDirectory scratch;
    const std::filesystem::path workspace = scratch.Path() / "workspace";
    std::filesystem::create_directories(workspace);
    WriteTextFile(workspace / "a.cpp", "int main()\n{\n    int x = 1\n    return x;\n}\n");
    WriteTextFile(workspace / "notes.txt", "not a source\n");

    const std::filesystem::path out = scratch.Path() / "stdout.txt";
    const std::filesystem::path err = scratch.Path() / "stderr.txt";
    const std::string command = "cd '" + scratch.Path().string() + "' && " + TV_KAVPROBE_PATH + " lsp '" + workspace.string() +
                                "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    const std::string printed = ReadTextFile(out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed << ReadTextFile(err);

    const size_t ready = printed.find("Initialized notification sent, server is ready\n");
    const size_t complete = printed.find("Shutdown complete\n");
    ASSERT_NE(ready, std::string::npos) << printed;
    ASSERT_NE(complete, std::string::npos) << printed;
    const std::regex errorLine("(^|\n)a\\.cpp:4:[0-9]+: error: [^\n]+\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(printed, found, errorLine)) << printed;
    EXPECT_GT(size_t(found.position(0)), ready);
    EXPECT_LT(size_t(found.position(0)), complete);
    // The first and last occurrence coincide when there is a single one; the search above has
    // ruled out none.
    EXPECT_EQ(printed.find(": error: "), printed.rfind(": error: ")); // one error line
    // The links in /proc hold resolved paths, so the scratch path's own symbolic links are
    // resolved before the comparison.
    EXPECT_EQ(ProcessesIn(std::filesystem::canonical(scratch.Path())), 0);
}

} // namespace
} // namespace Tovin::Testing
